// A loaded scene, as a small value: a handle into the scene manager's table.
//
// A Scene stays a valid value after its scene is unloaded: IsValid() and isLoaded() turn false, name()
// keeps answering (handlers of sceneUnloaded and activeSceneChanged read it), and it holds no objects.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class World;
}

namespace Engine::SceneManagement {

class Scene {
 public:
  Scene() = default;  // invalid

  int handle() const { return handle_; }
  bool IsValid() const;
  bool isLoaded() const;
  const std::string& name() const;  // "" for the invalid scene
  // The address the scene was loaded by, else its name; kept after the unload as name() is.
  const std::string& path() const;
  // The persistent scene ("DontDestroyOnLoad") is not counted among the loaded scenes.
  bool IsPersistent() const;
  std::size_t rootCount() const;
  std::vector<GameObject*> GetRootGameObjects() const;

  friend bool operator==(Scene a, Scene b) { return a.handle_ == b.handle_; }

 private:
  friend class Engine::World;
  explicit Scene(int handle) : handle_(handle) {}
  int handle_ = 0;
};

}  // namespace Engine::SceneManagement
