// The catalog locator and the catalog data that builds it.
#include "Platform/Addressables/ResourceLocationMap.h"

#include <mutex>
#include <unordered_map>

#include "Platform/Addressables/AddressablesError.h"
#include "Platform/Addressables/ContentCatalogData.h"
#include "Platform/Addressables/IResourceProvider.h"

namespace Engine::Addressables {

// Builds a key-to-locations map from catalog data and answers lookups on it. Text goes through
// Parse, which calls the reader installed with SetReader; CreateLocator then validates the
// entries, links their dependencies and fills the map through Add. Locate appends to `out` without
// clearing it, so results of several locators can be gathered in one list, and it filters by exact
// kind unless Object is asked for.
bool ResourceLocationMap::Locate(std::string_view key, Assets::AssetKind type, std::vector<LocationPtr>& out) const {
  auto it = locations_.find(key);
  if (it == locations_.end()) return false;
  bool found = false;
  for (const LocationPtr& l : it->second)
    if (type == Assets::AssetKind::Object || l->resourceType == type) {
      out.push_back(l);
      found = true;
    }
  return found;
}

// The pointer leads into the map itself and is good only while the locator lives; a later Add for
// the same key changes the list behind it.
const std::vector<LocationPtr>* ResourceLocationMap::Find(std::string_view key) const {
  auto it = locations_.find(key);
  return it == locations_.end() ? nullptr : &it->second;
}

// Each key appears once, in no particular order, because the map is hashed.
std::vector<std::string> ResourceLocationMap::Keys() const {
  std::vector<std::string> out;
  out.reserve(locations_.size());
  for (auto& [k, v] : locations_) out.push_back(k);
  return out;
}

void ResourceLocationMap::Add(const std::string& key, LocationPtr location) {
  locations_[key].push_back(std::move(location));
  // Counts pairs of key and location, so a location added under an address and two labels counts
  // 3.
  ++count_;
}

// Works in two passes, first making a location per entry, then linking dependencies. The map is
// made only after both succeed, so a bad catalog never yields a partial locator.
std::shared_ptr<ResourceLocationMap> ContentCatalogData::CreateLocator(const std::string& providerSuffix) const {
  for (const std::string& id : providerIds)
    if (!IResourceProvider::Fixed(id)) throw CatalogError("Unknown resource provider '" + id + "'");
  std::vector<LocationPtr> made;
  made.reserve(locations.size());
  std::unordered_map<std::string, std::size_t> byKey;
  for (std::size_t i = 0; i < locations.size(); ++i) {
    const CatalogLocationEntry& e = locations[i];
    if (e.keys.empty()) throw CatalogError("Location " + std::to_string(i) + " has no key");
    auto loc = std::make_shared<ResourceLocation>();
    loc->primaryKey = e.keys.front();
    loc->internalId = e.internalId;
    loc->providerId = e.providerId + providerSuffix;
    // The lookup uses the catalog's own id, without the suffix.
    loc->provider = IResourceProvider::Fixed(e.providerId);
    if (!loc->provider) throw CatalogError("Unknown resource provider '" + e.providerId + "' at " + loc->primaryKey);
    if (!Assets::TryParseAssetKind(e.resourceType, loc->resourceType))
      throw CatalogError("Unknown resource type '" + e.resourceType + "' at " + loc->primaryKey);
    if (e.dataKind == "AssetBundleRequestOptions") {
      auto opts = std::make_shared<AssetBundleRequestOptions>();
      opts->bundleName = loc->primaryKey;
      loc->data = std::move(opts);
    } else if (e.dataKind == "Data") {
      loc->data = std::make_shared<LocationData>();
    } else if (!e.dataKind.empty()) {
      throw CatalogError("Unknown location data kind '" + e.dataKind + "' at " + loc->primaryKey);
    }
    // emplace keeps the first owner of a key: if entries 0 and 2 share a label, a dependency on
    // that label means entry 0.
    for (const std::string& k : e.keys) byKey.emplace(k, i);
    made.push_back(std::move(loc));
  }
  // Needs the finished index, since an entry may depend on one listed after it. made[i] belongs to
  // locations[i].
  for (std::size_t i = 0; i < locations.size(); ++i)
    for (const std::string& d : locations[i].dependencies) {
      auto it = byKey.find(d);
      if (it == byKey.end()) throw CatalogError("Unknown dependency '" + d + "' of " + made[i]->primaryKey);
      if (it->second == i) throw CatalogError("Location " + made[i]->primaryKey + " depends on itself");
      // Dependencies go one level deep. This also rules out cycles: if A needs B and B needs A, A
      // is rejected because B has dependencies.
      if (!locations[it->second].dependencies.empty())
        throw CatalogError("Dependency '" + d + "' of " + made[i]->primaryKey + " has dependencies of its own");
      made[i]->dependencies.push_back(made[it->second]);
    }
  auto map = std::make_shared<ResourceLocationMap>(locatorId, appId);
  for (std::size_t i = 0; i < locations.size(); ++i)
    for (const std::string& k : locations[i].keys) map->Add(k, made[i]);
  return map;
}

namespace {
// A local static exists from its first use, so a reader can be installed even during static
// initialisation elsewhere.
std::mutex& ReaderMutex() {
  static std::mutex m;
  return m;
}
ContentCatalogData::Reader& ReaderSlot() {
  static ContentCatalogData::Reader r;
  return r;
}
}  // namespace

void ContentCatalogData::SetReader(Reader reader) {
  std::lock_guard lock(ReaderMutex());
  ReaderSlot() = std::move(reader);
}

bool ContentCatalogData::HasReader() {
  std::lock_guard lock(ReaderMutex());
  return static_cast<bool>(ReaderSlot());
}

ContentCatalogData ContentCatalogData::Parse(std::string_view text) {
  Reader r;
  {
    std::lock_guard lock(ReaderMutex());
    // Parsing runs on a copy outside the lock, so a slow reader does not block SetReader or
    // HasReader.
    r = ReaderSlot();
  }
  if (!r) throw CatalogError("No catalog reader installed");
  try {
    return r(text);
  } catch (const CatalogError&) {
    // Passed on unchanged, so the reader's own message does not get the prefix added below.
    throw;
  } catch (const std::exception& e) {
    throw CatalogError(std::string("Not a content catalog: ") + e.what());
  }
}

}  // namespace Engine::Addressables
