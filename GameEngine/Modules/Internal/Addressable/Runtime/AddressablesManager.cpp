/*
 * Keeps one map of tracked entries and shares each entry's handle between callers. A load first
 * looks in the map: a usable entry is stamped with the active scene and returned, otherwise a
 * catalog load starts and is tracked. Scene events subscribed by Initialize keep the active scene
 * path current, and the unloading of scene-bound entries compares against it. Scene loads and the
 * bulk handle release bypass the map. The state is a single object without a lock.
 */
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"

#include <algorithm>
#include <cctype>

#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Modules::Addressable {

namespace AA = Engine::Addressables;
using Engine::SceneManagement::Scene;
using Engine::SceneManagement::SceneManager;

namespace {
// The unsigned char parameter matters: tolower is undefined for negative values, which the bytes
// of non-ASCII paths can be.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Both paths start as the same lower-cased placeholder, which marks assets loaded while no scene
// is known. Comparisons elsewhere rely on activeScenePath being lower-case already.
struct State {
  std::string defaultScenePath = Lower("defaultScenePath");
  std::string activeScenePath = Lower("defaultScenePath");
  bool isNotAwaked = false;
  std::map<std::string, std::shared_ptr<AddressableAsset>> assetHandles;
  std::uint64_t unloadedId = 0, activeId = 0, loadedId = 0;
};
State& S() {
  static State s;
  return s;
}
const std::shared_ptr<Log::ILog>& L() {
  static auto log = Log::LogManager::GetTypeLogger("Lumeko.Modules.Addressable.AddressablesManager");
  return log;
}

std::string PathOf(Scene s) { return s.IsValid() ? Lower(s.path()) : S().defaultScenePath; }

// An id of 0 means not subscribed, so calling this repeatedly does nothing more.
void Unsubscribe() {
  if (S().unloadedId) SceneManager::RemoveSceneUnloaded(S().unloadedId);
  if (S().activeId) SceneManager::RemoveActiveSceneChanged(S().activeId);
  if (S().loadedId) SceneManager::RemoveSceneLoaded(S().loadedId);
  S().unloadedId = S().activeId = S().loadedId = 0;
}

// An existing key keeps its entry, so the load functions remove an unusable entry before they come
// here.
void AddAsset(const std::string& key, const AA::AsyncOperationHandle& handle, LoadType lifetime) {
  if (S().assetHandles.contains(key)) return;
  auto entry = std::make_shared<AddressableAsset>(handle, key);
  entry->SetLoadType(lifetime);
  entry->SetScenePath(S().activeScenePath);
  S().assetHandles.emplace(key, std::move(entry));
}

// A load still in progress counts as reusable, so several requests for one address share a single
// operation; only an invalid or failed handle leads to a new load.
bool Reusable(const std::shared_ptr<AddressableAsset>& e) {
  return e && e->handle.IsValid() && e->handle.Status() != AA::AsyncOperationStatus::Failed;
}
}  // namespace

// Old subscriptions go first, so a repeated call does not handle each scene event twice.
void AddressablesManager::Initialize() {
  Unsubscribe();
  S().unloadedId = SceneManager::AddSceneUnloaded([](Scene scene) {
    L()->Info("OnSceneUnloaded: " + scene.name());
    // Until the next scene becomes active, new loads are stamped with the placeholder; the handler
    // below then moves them to that scene.
    S().activeScenePath = S().defaultScenePath;
    S().isNotAwaked = true;
  });
  S().activeId = SceneManager::AddActiveSceneChanged([](Scene oldScene, Scene newScene) {
    L()->Debug("OnActiveSceneChanged" + oldScene.name() + "   newScene:" + newScene.name());
    S().activeScenePath = PathOf(newScene);
    for (auto& [key, e] : S().assetHandles) {
      if (!e) {
        L()->Info("资源:" + key + "卸载错误");
        continue;
      }
      // Only Follow entries still on the placeholder are adopted. An asset loaded between scenes
      // is stamped "defaultscenepath"; when "b.unity" becomes active it is restamped "b.unity" and
      // survives the next follow unload. One stamped "a.unity" keeps its path and becomes due for
      // release.
      if (e->loadType() == LoadType::Follow && Lower(e->scenePath()) != S().activeScenePath &&
          Lower(e->scenePath()) == S().defaultScenePath)
        e->SetScenePath(S().activeScenePath);
    }
  });
  S().loadedId = SceneManager::AddSceneLoaded([](Scene, Engine::SceneManagement::LoadSceneMode) { S().isNotAwaked = false; });
  // The scene already active raised no event for these new handlers, so its path is read directly.
  S().activeScenePath = PathOf(SceneManager::GetActiveScene());
}

void AddressablesManager::ClearUp() {
  UnloadAllAsset();
  Unsubscribe();
}

AddressablesManager::Handle AddressablesManager::LoadAssetAsync(const std::string& address, Kind type, LoadType lifetime) {
  auto it = S().assetHandles.find(address);
  if (it != S().assetHandles.end()) {
    if (Reusable(it->second)) {
      // The latest request decides the scene: an asset first loaded in scene a and asked for again
      // in b now belongs to b. The entry's lifetime stays as first set, whatever this call passes.
      it->second->SetScenePath(S().activeScenePath);
      Handle h = it->second->handle;
      // Kind::Object accepts whatever was loaded. Any other kind must match exactly; on a mismatch
      // the entry is released and the code falls through to a fresh load of the kind asked for.
      if (type == Kind::Object || h.Kind() == type) return h;
      std::string what = std::string("InvalidCastError: loaded as ") + Engine::Assets::AssetKindName(h.Kind()) +
                         ", asked as " + Engine::Assets::AssetKindName(type);
      UnLoadAsset(address);
      L()->Debug("类型转换错误" + address + " Exception:" + what);
    } else {
      S().assetHandles.erase(it);
    }
  }
  Handle h = AA::Addressables::LoadAssetAsync(address, type);
  AddAsset(address, h, lifetime);
  return h;
}

AddressablesManager::AssetPtr AddressablesManager::LoadAsset(const std::string& address, Kind type, LoadType lifetime) {
  if (S().isNotAwaked) Engine::Debug::LogWarning("Addressable LoadAssets on awake before scene loaded :" + address);
  return LoadAssetAsync(address, type, lifetime).WaitForCompletion();
}

std::shared_ptr<Engine::Assets::Sprite> AddressablesManager::GetSprite(const std::string& address) {
  // The cast checks nothing itself: it relies on asking for Kind::Sprite, which LoadAssetAsync
  // also demands of a reused handle.
  return std::static_pointer_cast<Engine::Assets::Sprite>(LoadAsset(address, Kind::Sprite, LoadType::Follow));
}

// Order counts: {"a","b"} gives "a,b" and {"b","a"} gives "b,a", two separately tracked groups.
std::string AddressablesManager::FormatKey(const std::vector<std::string>& addresses) {
  std::string key;
  for (std::size_t i = 0; i < addresses.size(); ++i) key += (i ? "," : "") + addresses[i];
  return key;
}

AddressablesManager::Handle AddressablesManager::LoadAssetsAsync(const std::vector<std::string>& addresses,
                                                                 std::function<void(const AssetPtr&)> callback, Kind type,
                                                                 MergeMode mode, LoadType lifetime) {
  std::string key = FormatKey(addresses);
  // A reused group returns its handle as it stands; the callback is passed only to a fresh load,
  // so results of a shared group are read from the handle.
  if (auto it = S().assetHandles.find(key); it != S().assetHandles.end()) {
    if (Reusable(it->second)) {
      it->second->SetScenePath(S().activeScenePath);
      return it->second->handle;
    }
    S().assetHandles.erase(it);
  }
  Handle h = AA::Addressables::LoadAssetsAsync(addresses, std::move(callback), mode, type);
  AddAsset(key, h, lifetime);
  return h;
}

std::optional<std::vector<AddressablesManager::AssetPtr>> AddressablesManager::LoadAssets(
    const std::vector<std::string>& addresses, std::function<void(const AssetPtr&)> callback, Kind type, MergeMode mode,
    LoadType lifetime) {
  if (S().isNotAwaked) Engine::Debug::LogWarning("Addressable LoadAssets on awake before scene loaded :" + FormatKey(addresses));
  Handle h = LoadAssetsAsync(addresses, std::move(callback), type, mode, lifetime);
  h.WaitForCompletion();
  if (h.Status() != AA::AsyncOperationStatus::Succeeded) return std::nullopt;
  return h.Results();
}

void AddressablesManager::UnLoadAsset(const std::string& key) {
  auto it = S().assetHandles.find(key);
  if (it == S().assetHandles.end()) return;
  if (it->second) it->second->Release();
  else Engine::Debug::LogWarning("UnLoadAsset:" + key + "卸载不成功");
  S().assetHandles.erase(key);
}

void AddressablesManager::UnLoadAssets(const std::vector<std::string>& keys) {
  for (const auto& k : keys) UnLoadAsset(k);
}

// Call this after the new scene is active: while the placeholder is the active path, finished
// Follow entries of every real scene qualify for release. Unfinished loads are skipped and stay
// tracked for a later call.
void AddressablesManager::UnloadFollowSceneAssets() {
  std::vector<std::string> keys;
  for (auto& [key, e] : S().assetHandles) {
    if (!e || e->scenePath().empty()) {
      Engine::Debug::Log("UnloadManualAssets:" + key + "卸载不成功" + (e ? "False" : "True"));
      continue;
    }
    if (e->loadType() != LoadType::Follow) continue;
    // With "b.unity" active, a Follow entry of "a.unity" is collected and one of "b.unity" is
    // kept; a Manual entry of "a.unity" was already passed over above.
    if (Lower(e->scenePath()) == S().activeScenePath) continue;
    keys.push_back(key);
  }
  for (const auto& k : keys) {
    auto it = S().assetHandles.find(k);
    if (it == S().assetHandles.end()) continue;
    // A handle released elsewhere counts as finished: its entry is let go.
    if (it->second->handle.IsValid() && !it->second->handle.IsDone()) continue;
    it->second->Release();
    S().assetHandles.erase(it);
  }
}

// Keys are gathered first because erasing inside the range loop would invalidate it. Unlike the
// follow unload, this also releases loads still in progress.
void AddressablesManager::UnloadAssets(LoadType lifetime) {
  std::vector<std::string> keys;
  for (auto& [key, e] : S().assetHandles)
    if (e && e->loadType() == lifetime) keys.push_back(key);
  for (const auto& k : keys) {
    auto it = S().assetHandles.find(k);
    if (it->second) it->second->Release();
    S().assetHandles.erase(it);
  }
}

void AddressablesManager::UnloadAllAsset() {
  // Moving the map out first means that code run by a release sees an empty map, and an entry it
  // adds is not caught up in this loop.
  auto entries = std::move(S().assetHandles);
  S().assetHandles.clear();
  for (auto& [key, e] : entries)
    if (e) e->Release();
}

// The handle is not tracked, so no unload function here frees it; that is left to the caller.
AddressablesManager::Handle AddressablesManager::LoadSceneAsync(const std::string& address,
                                                                Engine::SceneManagement::LoadSceneMode mode,
                                                                bool activateOnLoad, int priority) {
  return AA::Addressables::LoadSceneAsync(address, mode, activateOnLoad, priority);
}

std::vector<AddressablesManager::Handle> AddressablesManager::GetAllAsyncOperationHandles() {
  return AA::ResourceManager::AssetOperations();
}

// Each handle is released until it turns invalid, not just once, so references held elsewhere go
// too. A tracked entry whose handle became invalid this way does nothing in its own Release.
void AddressablesManager::ReleaseAsyncOperationHandles(const std::vector<Handle>& handles) {
  for (const Handle& h : handles) {
    if (!h.IsValid()) continue;  // already freed by an earlier release (a dependency of another)
    if (!h.IsDone())
      Engine::Debug::LogWarning("AsyncOperationHandle " + h.DebugName() + " is not completed yet, released anyway");
    while (h.IsValid()) h.Release();
  }
}

// Asks the catalogs for a location and loads nothing.
bool AddressablesManager::IsAssetBundleExist(const std::string& address) {
  return LoadResourceLocation(address, Kind::Object, "") != nullptr;
}

AA::LocationPtr AddressablesManager::LoadResourceLocation(const std::string& address, Kind type, const std::string& appId) {
  std::vector<AA::LocationPtr> found;
  if (AA::Addressables::Locate(address, type, found, appId)) {
    // Searched from the back, so of several locations with exactly this type the last one wins;
    // without such a match the general lookup below decides.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
      if ((*it)->resourceType == type) return *it;
  }
  return AA::Addressables::GetResourceLocation(address, type, appId);
}

const std::map<std::string, std::shared_ptr<AddressableAsset>>& AddressablesManager::assetHandles() {
  return S().assetHandles;
}
const std::string& AddressablesManager::activeScenePath() { return S().activeScenePath; }
bool AddressablesManager::isNotAwaked() { return S().isNotAwaked; }

void AddressablesManager::ResetForTests() {
  // Must precede the reset, which would wipe the ids needed to unsubscribe.
  Unsubscribe();
  S() = State{};
}

}  // namespace Lumeko::Modules::Addressable
