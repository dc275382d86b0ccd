/*
 * Copies model assets from the asset catalogs into files in a cache folder and serves their paths
 * and bytes. Preparing an asset loads it through AddressablesManager, waits if needed, and writes
 * its bytes to the path GetCachePathFor works out; IsPrepared and PathToResourceAsFile use the
 * same path rule. The key prefix and cache root are static and set by the constructor, so another
 * instance redirects the earlier ones too, and the static helpers need a constructor to have run
 * first.
 */
#include "GameEngine/Modules/Internal/HandTracking/AddressableResourceManager.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
#include "Platform/Assets/TextAsset.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Core/Application.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Files/ReadFile.h"
#include "Platform/Files/SafePath.h"
#include "Platform/Reflection/Reflect.h"
#include "Platform/Text/ArgumentException.h"

namespace Lumeko::Modules::HandTracking {

namespace fs = std::filesystem;

// cacheFolderName has to be relative: the path operator would let an absolute one replace the data
// folder.
AddressableResourceManager::AddressableResourceManager(std::string catalogKeyPrefix, const std::string& cacheFolderName) {
  _AssetBundlePath = std::move(catalogKeyPrefix);
  _CachePathRoot = (fs::path(Engine::Application::persistentDataPath()) / cacheFolderName).string();
}

std::string AddressableResourceManager::GetCachePathFor(const std::string& assetName) {
  auto path = Engine::Files::JoinInside(_CachePathRoot, assetName);
  // An empty name would stand for the folder itself, so it is refused like one that leaves the
  // folder.
  if (!path || assetName.empty())
    throw Engine::ArgumentException("Asset name '" + assetName + "' does not name a file in the cache folder", "assetName");
  return path->string();
}

// The asset is fetched by name but stored under uniqueKey, so IsPrepared has to be asked with the
// key. The strings are taken by value because the coroutine still needs name after it resumes.
Engine::Async::Task<> AddressableResourceManager::PrepareAssetAsync(std::string name, std::string uniqueKey, bool overwrite) {
  const std::string destination = GetCachePathFor(uniqueKey);
  std::error_code ec;
  if (fs::exists(destination, ec) && !overwrite) co_return;

  const std::string address = _AssetBundlePath + "/" + name;
  auto handle = Addressable::AddressablesManager::LoadAssetAsync<Engine::Assets::TextAsset>(address);
  // A load that is already done needs no wait; otherwise its completion callback lets this
  // coroutine go on.
  if (!handle.IsDone()) {
    Engine::Async::TaskCompletionSource<> loaded;
    handle.AddCompleted([loaded](const Engine::Addressables::AsyncOperationHandle&) { loaded.TrySetResult(); });
    co_await loaded.GetTask();
  }
  std::shared_ptr<Engine::Assets::TextAsset> asset = handle.Result();
  // An input/output failure in kind: the model file is not where the catalogs should have it.
  if (!asset) throw std::runtime_error("Failed to load " + name + " from " + address);

  // Needed before each copy, since ClearAllCacheFiles removes the folder itself; a folder that
  // already exists is no error.
  fs::create_directories(_CachePathRoot);
  // Replaced whole: a torn copy would count as prepared from then on.
  Engine::Files::ReplaceFile(destination, asset->bytes());
}

// An error while checking counts as not prepared, but an invalid name still throws from
// GetCachePathFor.
bool AddressableResourceManager::IsPrepared(const std::string& name) const {
  std::error_code ec;
  return fs::exists(GetCachePathFor(name), ec);
}

std::string AddressableResourceManager::PathToResourceAsFile(const std::string& assetPath) {
  return GetCachePathFor(GetAssetNameFromPath(assetPath));
}

// Failures come back as false instead of an exception, and destination is assigned only after the
// read has succeeded, so until then it keeps its old contents.
bool AddressableResourceManager::GetResourceContents(const std::string& path, std::string& destination) {
  try {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    destination = Engine::Files::ReadWholeFile(path);
    return true;
  } catch (...) {
    return false;
  }
}

void AddressableResourceManager::ClearAllCacheFiles() {
  std::error_code ec;
  // The existence check swallows its error, while this remove_all overload throws when a file
  // cannot be deleted.
  if (!_CachePathRoot.empty() && fs::exists(_CachePathRoot, ec)) fs::remove_all(_CachePathRoot);
}

LUMEKO_REFLECT(AddressableResourceManager) {
  r.Name("Lumeko.Modules.HandTracking.AddressableResourceManager");
  r.Constructor<std::string, std::string>().Names("catalogKeyPrefix", "cacheFolderName");
  r.StaticField("_TAG", &AddressableResourceManager::_TAG);
  r.StaticField("_AssetBundlePath", &AddressableResourceManager::_AssetBundlePath);
  r.StaticField("_CachePathRoot", &AddressableResourceManager::_CachePathRoot);
  r.Method("IsPrepared", &AddressableResourceManager::IsPrepared).Names("name");
  r.Method("PathToResourceAsFile", &AddressableResourceManager::PathToResourceAsFile).Names("assetPath");
  r.StaticMethod("GetCachePathFor", &AddressableResourceManager::GetCachePathFor).Names("assetName");
  r.StaticMethod("ClearAllCacheFiles", &AddressableResourceManager::ClearAllCacheFiles);
}

}  // namespace Lumeko::Modules::HandTracking
