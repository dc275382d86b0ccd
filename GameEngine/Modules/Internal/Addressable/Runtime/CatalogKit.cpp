/*
 * Keeps, per sub-app id, a catalog locator and the folder it came from, and uses that folder to
 * turn an internal id such as "#id#/x" into a real path. Both load coroutines check the id,
 * suspend, then check again before writing the two tables; removal takes both entries out.
 * Transform reads the tables at the moment a bundle location is resolved, so a catalog must be
 * registered before its bundles are requested. The tables live in one function-local static
 * without a lock.
 */
#include "GameEngine/Modules/Internal/Addressable/Runtime/CatalogKit.h"

#include <regex>

#include "AssetArchive/QuillmereLoader.h"
#include "GameEngine/Framework/Packages/App/Info/AppConfig.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Files/SubAppManageFiles.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesIdTransformer.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/CatalogReader.h"
#include "Platform/Addressables/Addressables.h"
#include "Platform/Addressables/ContentCatalogData.h"
#include "Platform/Addressables/ContentFiles.h"
#include "Platform/Async/Awaiters.h"

namespace Lumeko::Modules::Addressable {

namespace AA = Engine::Addressables;
using SubAppSys::SubAppManageFiles;

namespace {
// loadPathDic and catalogDic gain and lose an id together. custormPathDic is independent of them
// and matters only for a marker that loadPathDic does not know.
struct State {
  std::map<std::string, std::string> loadPathDic;
  std::map<std::string, CatalogKit::LocatorPtr> catalogDic;
  std::map<std::string, std::string> custormPathDic;
};
State& S() {
  static State s;
  return s;
}
const std::shared_ptr<Log::ILog>& L() {
  static auto log = Log::LogManager::GetTypeLogger("Lumeko.Modules.Addressable.CatalogKit");
  return log;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) s.replace(pos, from.size(), to);
}

// A local module folder is where its catalog's ids may point; archive folders need no registration.
void AddRoot(const std::string& dir) {
  // A catalog path without a separator yields an empty folder, which is skipped. RemoveRoot must
  // keep the same condition, so that it takes out just what was added here.
  if (!dir.empty() && !AA::ContentFiles::ArchivePath(dir)) AA::ContentFiles::AddRoot(dir);
}
void RemoveRoot(const std::string& dir) {
  if (!dir.empty() && !AA::ContentFiles::ArchivePath(dir)) AA::ContentFiles::RemoveRoot(dir);
}

// Until the archive is initialized every path counts as absent, and the file lookup is not
// attempted.
bool ArchiveFileExists(const std::string& path) {
  return Union::QMR::QuillmereLoader::IsInitialized() && SubAppManageFiles::FileExists(path, true);
}
}  // namespace

void CatalogKit::Initialize() {
  CatalogReader::Install();
  AA::ContentFiles::SetArchive({
      [](std::string_view p) { return Union::QMR::QuillmereLoader::IsInitialized() && Union::QMR::QuillmereLoader::FileExists(p); },
      [](std::string_view p) {
        return Union::QMR::QuillmereLoader::IsInitialized() && Union::QMR::QuillmereLoader::DirectoryExists(p);
      },
      [](std::string_view p) {
        auto bytes = Union::QMR::QuillmereLoader::ReadAllBytes(p);
        return std::string(bytes.begin(), bytes.end());
      },
  });
  // The registered object has no state of its own: Transform reads the shared tables, so this one
  // instance also serves catalogs loaded later.
  AddressablesIdTransformer::AddTransformer(std::make_shared<CatalogKit>());
  try {
    // The flag stays false until this runs; afterwards an unreadable setting means true, so a
    // configuration error does not stop start-up.
    allowLegacyCode = App::AppConfig::App()->GetBoolean("allowLegacyCode", true);
  } catch (const std::exception& e) {
    L()->Warn("allowLegacyCode unreadable, using true", e);
    allowLegacyCode = true;
  }
}

// Converts backslashes and collapses repeated slashes: "C:\a\\b\catalog.json" becomes "C:/a/b". A
// bare file name gives an empty string, and a file directly under the root gives "/".
std::string CatalogKit::DirectoryOf(const std::string& path) {
  std::size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos) return {};
  std::string dir = path.substr(0, cut);
  if (dir.empty()) dir = "/";
  std::string collapsed;
  for (char c : dir) {
    if (c == '\\') c = '/';
    if (c == '/' && !collapsed.empty() && collapsed.back() == '/') continue;
    collapsed += c;
  }
  if (collapsed.find("file:///") == std::string::npos) ReplaceAll(collapsed, "file:/", "file:///");
  return collapsed;
}

// For example "#Common#/module/a.bundle" becomes "#Framework#/module/a.bundle", while
// "#Common#/ui/a.bundle" and any id without the ".bundle" ending come back unchanged.
std::string CatalogKit::LegacyLoadRewrite(const std::string& internalId) {
  static const std::regex re("#Common#/(framework|module|kv2_)");
  if (!internalId.ends_with(".bundle")) return internalId;
  return std::regex_replace(internalId, re, "#Framework#/$1");
}

// Path and id are taken by value because the coroutine still needs them after it has suspended,
// when the caller's strings may be gone.
Engine::Async::Task<CatalogKit::LocatorPtr> CatalogKit::LoadCatalog(std::string path, std::string id, bool archive) {
  if (path.empty()) co_return nullptr;
  if (S().catalogDic.contains(id)) {
    L()->Warn("添加重复的SubAppId: " + id);
    co_return nullptr;
  }
  std::string text = SubAppManageFiles::ReadAllText(path, archive);
  auto parsed = CatalogReader::Read(text);
  if (!parsed) {
    L()->Error("Catalog " + path + " holds no catalog");
    co_return nullptr;
  }
  AA::ContentCatalogData data = std::move(*parsed);
  // Must come before CreateLocator, which builds the locator from these locations.
  if (allowLegacyCode)
    for (auto& l : data.locations) l.internalId = LegacyLoadRewrite(l.internalId);
  // An unknown provider throws before the locator is added, so the id remains free for another
  // attempt.
  for (const std::string& pid : data.providerIds) {
    AA::IResourceProvider* p = AA::IResourceProvider::Fixed(pid);
    if (!p) throw AA::CatalogError("Unknown resource provider '" + pid + "' in " + path);
    AA::ResourceManager::AddProvider(p);
  }
  LocatorPtr locator = data.CreateLocator();
  AA::Addressables::AddResourceLocator(locator);
  AA::AsyncOperationHandle resolved = AA::Addressables::ResolvedLocatorOperation(locator);
  // Other loads can run during this suspension, so the duplicate check made on entry has to be
  // repeated afterwards.
  co_await Engine::Async::YieldAwaiter{};
  resolved.Release();
  if (S().catalogDic.contains(id)) {
    // Another load of this id finished first while this one waited: take this locator back out.
    AA::Addressables::RemoveResourceLocator(locator);
    L()->Warn("添加重复的SubAppId: " + id);
    co_return nullptr;
  }
  std::string dir = DirectoryOf(path);
  // No suspension lies between the second check and these writes, so on the main loop no other
  // load can claim the id in between.
  S().catalogDic[id] = locator;
  S().loadPathDic[id] = dir;
  AddRoot(dir);
  L()->Debug("添加成功: " + id);
  co_return locator;
}

Engine::Async::Task<CatalogKit::LocatorPtr> CatalogKit::LoadCatalogAsync(std::string path, std::string id) {
  if (path.empty()) co_return nullptr;
  if (S().catalogDic.contains(id)) {
    L()->Warn("添加重复的SubAppId: " + id);
    co_return nullptr;
  }
  std::string dir = DirectoryOf(path);
  AddRoot(dir);  // the catalog file itself must resolve
  AA::AsyncOperationHandle handle = AA::Addressables::LoadContentCatalogAsync(path);
  while (!handle.IsDone() && handle.IsValid()) co_await Engine::Async::YieldAwaiter{};
  LocatorPtr result;
  bool registered = false;
  if (handle.Status() == AA::AsyncOperationStatus::Succeeded) {
    LocatorPtr loaded = handle.Locator();
    // The id may have been taken while the loop above was waiting. The first registration wins,
    // and this load withdraws its own locator.
    if (S().catalogDic.contains(id)) {
      AA::Addressables::RemoveResourceLocator(loaded);
      L()->Warn("添加重复的SubAppId: " + id);
    } else {
      // A locator of another type is recorded as null: the id then counts as taken although the
      // caller receives null. RemoveCatalog therefore tests the pointer before using it.
      result = std::dynamic_pointer_cast<AA::ResourceLocationMap>(loaded) ? loaded : nullptr;
      S().catalogDic[id] = result;
      S().loadPathDic[id] = dir;
      registered = true;
    }
  } else {
    L()->Warn("LoadCatalogAsync " + path + " failed: " + handle.OperationException());
  }
  // Undoes the early AddRoot when the load failed or lost to another one; a registered catalog
  // keeps its folder until RemoveCatalog.
  if (!registered) RemoveRoot(dir);
  handle.Release();
  co_return result;
}

bool CatalogKit::RemoveCatalog(const std::string& id) {
  auto it = S().catalogDic.find(id);
  if (it == S().catalogDic.end()) return false;
  if (it->second) AA::Addressables::RemoveResourceLocator(it->second);
  S().catalogDic.erase(it);
  if (auto p = S().loadPathDic.find(id); p != S().loadPathDic.end()) {
    RemoveRoot(p->second);
    S().loadPathDic.erase(p);
  }
  return true;
}

bool CatalogKit::HasCatelog(const std::string& id) { return S().catalogDic.contains(id); }

const std::map<std::string, CatalogKit::LocatorPtr>& CatalogKit::catalogDic() { return S().catalogDic; }

std::map<std::string, std::string>& CatalogKit::custormPathDic() { return S().custormPathDic; }

std::string CatalogKit::Transform(const AA::ResourceLocation& location) {
  // Only bundle locations carry these options; for others the empty result leaves the id as it is.
  if (!location.Data<AA::AssetBundleRequestOptions>()) return {};
  const std::string& id = location.internalId;
  if (id.empty() || id[0] != '#') return {};
  // The marker is the text between the first two '#': "#Shop#/ui/a.bundle" gives "Shop", and with
  // the folder "/data/shop" the result is "/data/shop/ui/a.bundle".
  std::size_t end = id.find('#', 1);
  if (end == std::string::npos) return {};
  std::string f0 = id.substr(1, end - 1);
  std::string marker = "#" + f0 + "#";
  if (auto it = S().loadPathDic.find(f0); it != S().loadPathDic.end()) {
    std::string r = id;
    ReplaceAll(r, marker, it->second);
    // Legacy fallback for content that moved from Common to Framework. The Framework path is
    // returned only if the archive holds it; otherwise the Common path stands, even though it was
    // not found in the archive.
    if (allowLegacyCode && f0 == "Common" && !ArchiveFileExists(r)) {
      if (auto fw = S().loadPathDic.find("Framework"); fw != S().loadPathDic.end()) {
        std::string r2 = id;
        ReplaceAll(r2, marker, fw->second);
        return ArchiveFileExists(r2) ? r2 : r;
      }
    }
    return r;
  }
  if (auto it = S().custormPathDic.find(f0); it != S().custormPathDic.end()) {
    std::string r = id;
    ReplaceAll(r, marker, it->second);
    return r;
  }
  return {};
}

void CatalogKit::ResetForTests() {
  // Assigns into the same static object, so references handed out by catalogDic() stay valid.
  // Locators and roots already given to the platform are not withdrawn.
  S() = State{};
  allowLegacyCode = false;
  RetainCatalogs.clear();
}

}  // namespace Lumeko::Modules::Addressable
