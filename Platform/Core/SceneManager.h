// Scenes by name: the registry of scene builders, loading (single or additive), unloading, the active
// scene and the scene events.
//
// When loads take effect:
//  - LoadScene and LoadSceneAsync queue the load; queued loads and unloads run in order at the very end
//    of the current frame (after pending Destroy). Outside a running frame they wait for the next one.
//  - Single: every loaded scene is unloaded first (the old objects are destroyed while the old scene is
//    still active; persistent objects stay), then the new scene is made active (activeSceneChanged) and
//    built, so its objects wake up in the active scene, and sceneLoaded(scene, Single) is raised.
//    Additive: the scene is built and sceneLoaded(scene, Additive) raised; the active scene stays (a
//    first scene is made active before it is built, as a single load does).
//  - CreateScene and UnloadScene act at once.
//  - Objects made by a builder get Awake/OnEnable after the builder returns.
// A builder or event handler that throws is logged; the load still completes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Core/AsyncOperation.h"
#include "Platform/Core/Scene.h"

namespace Engine {
class GameObject;
}

namespace Engine::SceneManagement {

enum class LoadSceneMode { Single = 0, Additive = 1 };

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  // Registers (or replaces) the builder that fills the scene `name` when it is loaded.
  static void RegisterScene(const std::string& name, Builder build);
  static bool IsSceneRegistered(const std::string& name);

  // Queued as described above; an unregistered name logs an error and does nothing (the async form
  // then returns nullptr).
  static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  // As above; the scene's path() is `path` (the address it is loaded by) instead of its name.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode,
                                                        const std::string& path);
  // An empty loaded scene, at once (no sceneLoaded event); becomes active when no scene is. An invalid
  // Scene (logged) when a loaded scene already has that name.
  static Scene CreateScene(const std::string& name);
  // At once: destroys the scene's objects, raises sceneUnloaded. Refuses (false, logged) the persistent
  // scene, a scene that is not loaded, and the last loaded scene.
  static bool UnloadScene(Scene scene);
  static bool UnloadScene(const std::string& name);
  // Queued to the end of the frame; nullptr when the scene cannot be unloaded.
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene scene);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);

  static Scene GetActiveScene();
  static bool SetActiveScene(Scene scene);  // false for a scene that is not loaded or is persistent
  static Scene GetSceneByName(const std::string& name);  // invalid when not loaded
  static Scene GetSceneAt(int index);
  static int sceneCount();  // loaded scenes, the persistent one not counted
  // The persistent scene ("DontDestroyOnLoad"), created on first use.
  static Scene PersistentScene();
  // Moves a root object to another loaded scene (or the persistent one).
  static bool MoveGameObjectToScene(GameObject& go, Scene scene);

  // The persistent root object "Boot": the root of that name in the persistent scene or a loaded scene,
  // else a new one, kept across loads.
  static GameObject& BootRoot();

  // Events; handlers run in the order added and are removed by the returned id.
  static std::uint64_t AddSceneLoaded(std::function<void(Scene, LoadSceneMode)> handler);
  static void RemoveSceneLoaded(std::uint64_t id);
  static std::uint64_t AddSceneUnloaded(std::function<void(Scene)> handler);
  static void RemoveSceneUnloaded(std::uint64_t id);
  static std::uint64_t AddActiveSceneChanged(std::function<void(Scene previous, Scene next)> handler);
  static void RemoveActiveSceneChanged(std::uint64_t id);

  // Destroys every scene and object (delivering OnDisable/OnDestroy), forgets builders, handlers and
  // queued loads. For tests and shutdown.
  static void Reset();
};

}  // namespace Engine::SceneManagement
