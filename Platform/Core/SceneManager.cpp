// Scene records, the scene builder registry, loads, unloads and scene events.
#include "Platform/Core/SceneManager.h"

#include <algorithm>

#include "Platform/Core/World.h"
#include "Platform/Log/Debug.h"

namespace Engine {

using SceneManagement::LoadSceneMode;
using SceneManagement::Scene;

namespace {

// Keeps the table of scenes and carries out their loading, unloading and events. Scene values hold
// just a handle, which World::Find resolves to a record on each use. Asynchronous requests, and
// LoadScene too, are queued in sceneOps and run by ProcessSceneOps, while CreateScene and
// UnloadScene act at once. Handlers, builders and object callbacks can change the table in the
// middle of an operation, so the code remembers handles and instance ids across such calls and
// looks them up again.
constexpr const char* kPersistentName = "DontDestroyOnLoad";

// Works on a copy, so a handler removed during the event is still called this time and one added
// is first called at the next event.
template <class H, class... A>
void Raise(const H& handlers, A... args) {
  auto copy = handlers;  // handlers may add or remove handlers
  for (auto& entry : copy) {
    auto& fn = entry.second;
    World::Invoke([&] { fn(args...); });
  }
}

template <class H>
void RemoveHandler(H& handlers, std::uint64_t id) {
  handlers.erase(std::remove_if(handlers.begin(), handlers.end(), [&](auto& p) { return p.first == id; }),
                 handlers.end());
}

// Leaves out the persistent scene, so counts, indexes, name lookups and the last-scene check do
// not see it.
std::vector<World::SceneData*> Loaded() {
  std::vector<World::SceneData*> out;
  for (auto& [h, sd] : World::S().scenes)
    if (!sd->persistent) out.push_back(sd.get());
  return out;
}

}  // namespace

World::SceneData* World::Find(Scene s) {
  auto& scenes = S().scenes;
  auto it = scenes.find(s.handle());
  return it == scenes.end() ? nullptr : it->second.get();
}

// The record lives on the heap, so the returned reference survives changes to the table until this
// scene is erased. The path starts as the name; LoadNow may replace it.
World::SceneData& World::NewScene(const std::string& name, bool persistent) {
  auto& s = S();
  auto sd = std::make_unique<SceneData>();
  sd->handle = s.nextSceneHandle++;
  sd->name = name;
  sd->path = name;
  sd->persistent = persistent;
  SceneData& ref = *sd;
  s.scenes.emplace(ref.handle, std::move(sd));
  return ref;
}

World::SceneData& World::PersistentData() {
  auto& s = S();
  if (!s.persistent) s.persistent = &NewScene(kPersistentName, true);
  return *s.persistent;
}

// An explicitly requested scene wins, then the one being built, then the active one; with none of
// these, an "Untitled" scene is made and set active without raising activeSceneChanged.
World::SceneData& World::CreationTarget(Scene requested) {
  auto& s = S();
  if (SceneData* sd = Find(requested)) return *sd;
  if (s.building) return *s.building;
  if (!s.active) s.active = &NewScene("Untitled", false);
  return *s.active;
}

// Moves the object and its descendants, with their ownership, while parent links stay as they are.
// Only a root appears in a scene's roots list, so for a child neither list is touched.
void World::MoveSubtree(GameObject& go, SceneData& to) {
  SceneData* from = SceneOf(go);
  if (from == &to) return;
  bool root = go.transform()->parent() == nullptr;
  if (from && root) from->roots.erase(std::remove(from->roots.begin(), from->roots.end(), &go), from->roots.end());
  // An explicit stack replaces recursion, so a deep hierarchy does not use up the call stack.
  std::vector<GameObject*> stack{&go};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (SceneData* f = SceneOf(*g)) {
      auto it = f->owned.find(g->GetInstanceID());
      if (it != f->owned.end()) {
        to.owned.emplace(g->GetInstanceID(), std::move(it->second));
        f->owned.erase(it);
      }
    }
    g->scene_ = &to;
    Transform* t = g->transform();
    for (std::size_t i = 0; i < t->childCount(); ++i) stack.push_back(t->GetChild(i)->gameObject());
  }
  if (root) to.roots.push_back(&go);
}

namespace {

// Selecting the scene that is already active raises nothing. The previous scene is noted before
// the switch so that handlers receive both.
void SetActiveData(World::SceneData* next) {
  auto& s = World::S();
  if (s.active == next) return;
  Scene prev = World::ToScene(s.active);
  s.active = next;
  Raise(s.activeSceneChanged, prev, World::ToScene(next));
}

// Destroys the scene's objects, raises sceneUnloaded and drops the record. With `pickActive` a new
// active scene is chosen (and announced) when this one was active.
void UnloadNow(World::SceneData* sd, bool pickActive) {
  auto& s = World::S();
  int handle = sd->handle;
  auto roots = sd->roots;
  // Destroying one root may destroy others through its callbacks, so ids are kept and each is
  // looked up again; a raw pointer could be stale by its turn.
  std::vector<InstanceId> ids;
  for (GameObject* r : roots) ids.push_back(r->GetInstanceID());
  for (InstanceId id : ids)
    if (Object* o = Object::FindObjectFromInstanceID(id)) World::DestroyNow(*o);
  // Objects made during the teardown go too, without callbacks of their own scene.
  while (!sd->roots.empty()) World::DestroyNow(*sd->roots.front());
  // Ownership passes to the graveyard, so the objects outlive the scene record instead of being
  // freed here.
  for (auto& [id, go] : sd->owned) s.graveyard.push_back(std::move(go));
  sd->owned.clear();
  // Saved before the record is erased, because activeSceneChanged is raised after the erase and
  // its handlers may still ask the old scene for its name or path.
  s.retiredNames[handle] = sd->name;
  s.retiredPaths[handle] = sd->path;
  Scene gone = World::ToScene(sd);
  bool wasActive = s.active == sd;
  if (wasActive) s.active = nullptr;
  Raise(s.sceneUnloaded, gone);
  // The cached pointer would otherwise dangle after the erase, and PersistentData would return it
  // instead of making a new scene.
  if (s.persistent == sd) s.persistent = nullptr;
  s.scenes.erase(handle);
  if (wasActive && pickActive) {
    auto loaded = Loaded();
    // The first remaining scene takes over; with none left the event is still raised, with no
    // active scene behind it.
    s.active = loaded.empty() ? nullptr : loaded.front();
    Raise(s.activeSceneChanged, gone, World::ToScene(s.active));
  }
}

// By handle, since a teardown callback may unload another scene itself.
void UnloadAll(bool includePersistent) {
  auto& s = World::S();
  std::vector<int> handles;
  for (auto& [h, sd] : s.scenes)
    if (includePersistent || !sd->persistent) handles.push_back(h);
  // Passes false so that no scene about to be unloaded is announced as active in between; the
  // callers set the active scene themselves.
  for (int h : handles)
    if (auto it = s.scenes.find(h); it != s.scenes.end()) UnloadNow(it->second.get(), false);
}

// Logs the reason for a refusal. Asynchronous unloads are checked twice, when queued and when run,
// as the table may change in between.
bool CanUnload(World::SceneData* sd) {
  if (!sd) {
    Debug::LogError("Cannot unload a scene that is not loaded.");
    return false;
  }
  if (sd->persistent) {
    Debug::LogError("The persistent scene cannot be unloaded.");
    return false;
  }
  if (Loaded().size() <= 1) {
    Debug::LogWarning("Unloading the last loaded scene '" + sd->name + "' is not supported.");
    return false;
  }
  return true;
}

void LoadNow(const std::string& name, LoadSceneMode mode, const std::string& path) {
  auto& s = World::S();
  auto it = s.builders.find(name);
  if (it == s.builders.end()) {
    Debug::LogError("Scene '" + name + "' couldn't be loaded because it is not registered.");
    return;
  }
  auto build = it->second;  // the builder may re-register itself
  // Taken before the unload, so that activeSceneChanged can still name the scene that was
  // replaced.
  Scene previous = World::ToScene(s.active);
  if (mode == LoadSceneMode::Single) UnloadAll(false);
  World::SceneData& sd = World::NewScene(name, false);
  sd.path = path.empty() ? name : path;
  Scene scene = World::ToScene(&sd);
  // Objects of the new scene wake up with it active (their Awake may ask for the active scene).
  if (mode == LoadSceneMode::Single || !s.active) {
    if (s.active != &sd) {
      s.active = &sd;
      Raise(s.activeSceneChanged, previous, scene);
    }
  }
  if (!World::Find(scene)) return;  // a handler unloaded it again
  // The outer value is put back rather than cleared, so a build nested in another returns object
  // creation to the outer scene.
  World::SceneData* outer = s.building;
  sd.building = true;
  s.building = &sd;
  World::Invoke([&] { build(scene); });
  s.building = outer;
  sd.building = false;
  auto roots = sd.roots;
  std::vector<InstanceId> ids;
  for (GameObject* r : roots) ids.push_back(r->GetInstanceID());
  // Waking one root may destroy another or move it to a different scene; both are skipped, the
  // first by the id lookup and the second by the scene check.
  for (InstanceId id : ids)
    if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectFromInstanceID(id)); go && World::SceneOf(*go) == &sd)
      World::RefreshTree(*go);
  if (!World::Find(scene)) return;  // a callback unloaded it again
  Raise(s.sceneLoaded, scene, mode);
}

}  // namespace

void World::ProcessSceneOps() {
  auto& s = S();
  // The queue is taken out first, so operations requested by callbacks during this pass wait for
  // the next call.
  auto ops = std::move(s.sceneOps);
  s.sceneOps.clear();
  for (auto& op : ops) {
    if (op.load) {
      LoadNow(op.name, op.mode, op.path);
    } else {
      SceneData* sd = nullptr;
      if (auto it = s.scenes.find(op.handle); it != s.scenes.end()) sd = it->second.get();
      if (CanUnload(sd)) UnloadNow(sd, true);
    }
    // Completes also when the load or unload was refused, so completion says that the request was
    // dealt with, not that it succeeded.
    if (op.op) op.op->Complete();
  }
}

void World::ResetScenes() {
  auto& s = S();
  s.sceneOps.clear();
  s.pendingDestroy.clear();
  // Handlers go before the unload below, so the teardown raises no scene events to them.
  s.sceneLoaded.clear();
  s.sceneUnloaded.clear();
  s.activeSceneChanged.clear();
  UnloadAll(true);
  s.scenes.clear();
  s.active = s.persistent = s.building = nullptr;
  s.retiredNames.clear();
  s.retiredPaths.clear();
  s.builders.clear();
  s.startQueue.clear();
  // Comes last because UnloadAll fills the graveyard.
  FreeGraveyard();
}

// ---- Scene ----

namespace SceneManagement {

bool Scene::IsValid() const { return World::Find(*this) != nullptr; }
bool Scene::isLoaded() const { return IsValid(); }
bool Scene::IsPersistent() const {
  auto* sd = World::Find(*this);
  return sd && sd->persistent;
}
// The reference points into the scene's record or the retired table; copy the string if it must
// outlive an unload.
const std::string& Scene::name() const {
  static const std::string empty;
  if (auto* sd = World::Find(*this)) return sd->name;
  auto& retired = World::S().retiredNames;
  auto it = retired.find(handle_);
  return it == retired.end() ? empty : it->second;
}
const std::string& Scene::path() const {
  static const std::string empty;
  if (auto* sd = World::Find(*this)) return sd->path;
  auto& retired = World::S().retiredPaths;
  auto it = retired.find(handle_);
  return it == retired.end() ? empty : it->second;
}
std::size_t Scene::rootCount() const {
  auto* sd = World::Find(*this);
  return sd ? sd->roots.size() : 0;
}
// Returns a copy of the list, so the caller may destroy or move roots while iterating.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
  auto* sd = World::Find(*this);
  return sd ? sd->roots : std::vector<GameObject*>{};
}

// The persistent scene's roots come last, after those of the other scenes.
std::vector<GameObject*> AllRootObjects() {
  std::vector<GameObject*> out;
  auto& s = World::S();
  for (auto& [h, sd] : s.scenes)
    if (!sd->persistent) out.insert(out.end(), sd->roots.begin(), sd->roots.end());
  if (s.persistent) out.insert(out.end(), s.persistent->roots.begin(), s.persistent->roots.end());
  return out;
}

// ---- SceneManager ----

void SceneManager::RegisterScene(const std::string& name, Builder build) {
  // Registering a name again replaces its builder.
  World::S().builders[name] = std::move(build);
}
bool SceneManager::IsSceneRegistered(const std::string& name) { return World::S().builders.count(name) > 0; }

// Only queues the load, despite the plain name; the scene does not exist yet when this returns.
void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) { LoadSceneAsync(name, mode); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  return LoadSceneAsync(name, mode, std::string());
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode,
                                                             const std::string& path) {
  if (!IsSceneRegistered(name)) {
    Debug::LogError("Scene '" + name + "' couldn't be loaded because it is not registered.");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  // The handle of 0 is not read for a load, since NewScene assigns the real one.
  World::S().sceneOps.push_back({true, name, mode, path, 0, op});
  return op;
}

// The scene starts empty and no sceneLoaded is raised. It becomes active only when there is no
// active scene.
Scene SceneManager::CreateScene(const std::string& name) {
  if (GetSceneByName(name).IsValid()) {
    Debug::LogError("A scene named '" + name + "' is already loaded.");
    return {};
  }
  auto& s = World::S();
  World::SceneData& sd = World::NewScene(name, false);
  if (!s.active) SetActiveData(&sd);
  return World::ToScene(&sd);
}

bool SceneManager::UnloadScene(Scene scene) {
  World::SceneData* sd = World::Find(scene);
  if (!CanUnload(sd)) return false;
  UnloadNow(sd, true);
  World::FreeGraveyardIfIdle();
  return true;
}
bool SceneManager::UnloadScene(const std::string& name) { return UnloadScene(GetSceneByName(name)); }

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene scene) {
  // With two scenes loaded, requests to unload both pass this check; when they run, the first
  // leaves one scene and the second is refused, though its operation still completes.
  if (!CanUnload(World::Find(scene))) return nullptr;
  auto op = std::make_shared<AsyncOperation>();
  World::S().sceneOps.push_back({false, scene.name(), LoadSceneMode::Single, {}, scene.handle(), op});
  return op;
}
std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  return UnloadSceneAsync(GetSceneByName(name));
}

Scene SceneManager::GetActiveScene() { return World::ToScene(World::S().active); }

bool SceneManager::SetActiveScene(Scene scene) {
  World::SceneData* sd = World::Find(scene);
  if (!sd || sd->persistent) return false;
  SetActiveData(sd);
  return true;
}

// Additive loads can give two scenes the same name; the first in table order is returned.
Scene SceneManager::GetSceneByName(const std::string& name) {
  for (World::SceneData* sd : Loaded())
    if (sd->name == name) return World::ToScene(sd);
  return {};
}

Scene SceneManager::GetSceneAt(int index) {
  auto loaded = Loaded();
  if (index < 0 || index >= static_cast<int>(loaded.size())) return {};
  return World::ToScene(loaded[static_cast<std::size_t>(index)]);
}

int SceneManager::sceneCount() { return static_cast<int>(Loaded().size()); }

Scene SceneManager::PersistentScene() { return World::ToScene(&World::PersistentData()); }

// Takes root objects only; a child has to be detached from its parent first.
bool SceneManager::MoveGameObjectToScene(GameObject& go, Scene scene) {
  World::SceneData* sd = World::Find(scene);
  if (!sd || go.IsDestroyed() || go.transform()->parent()) return false;
  World::MoveSubtree(go, *sd);
  World::RefreshTree(go);
  return true;
}

// Accepts a root named "Boot" in any scene, looking at the persistent one last, and creates it
// there if none is found.
GameObject& SceneManager::BootRoot() {
  for (GameObject* r : AllRootObjects())
    if (r->name() == "Boot" && !r->IsDestroyed()) return *r;
  GameObject& boot = GameObject::Create("Boot", PersistentScene());
  return boot;
}

std::uint64_t SceneManager::AddSceneLoaded(std::function<void(Scene, LoadSceneMode)> handler) {
  auto& s = World::S();
  // The three events share one id counter, so ids differ between them, but an id is only found in
  // the list of the event it was added to.
  s.sceneLoaded.emplace_back(s.nextHandlerId, std::move(handler));
  return s.nextHandlerId++;
}
void SceneManager::RemoveSceneLoaded(std::uint64_t id) { RemoveHandler(World::S().sceneLoaded, id); }
std::uint64_t SceneManager::AddSceneUnloaded(std::function<void(Scene)> handler) {
  auto& s = World::S();
  s.sceneUnloaded.emplace_back(s.nextHandlerId, std::move(handler));
  return s.nextHandlerId++;
}
void SceneManager::RemoveSceneUnloaded(std::uint64_t id) { RemoveHandler(World::S().sceneUnloaded, id); }
std::uint64_t SceneManager::AddActiveSceneChanged(std::function<void(Scene, Scene)> handler) {
  auto& s = World::S();
  s.activeSceneChanged.emplace_back(s.nextHandlerId, std::move(handler));
  return s.nextHandlerId++;
}
void SceneManager::RemoveActiveSceneChanged(std::uint64_t id) { RemoveHandler(World::S().activeSceneChanged, id); }

void SceneManager::Reset() { World::ResetScenes(); }

}  // namespace SceneManagement
}  // namespace Engine
