// A content catalog as read from its JSON text, before it becomes a locator. Ids can be rewritten
// between reading and CreateLocator.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Addressables/ResourceLocationMap.h"

namespace Engine::Addressables {

struct CatalogLocationEntry {
  std::vector<std::string> keys;  // the address first, then labels
  std::string internalId;
  std::string providerId;
  std::string resourceType = "Object";  // an AssetKind name
  std::string dataKind;                 // "" (none), "AssetBundleRequestOptions" or "Data"
  std::vector<std::string> dependencies;  // keys of other entries of the same catalog
};

struct ContentCatalogData {
  std::string locatorId;
  std::string appId;
  std::vector<std::string> providerIds;
  std::vector<CatalogLocationEntry> locations;

  // Checks every provider id, type name, data kind and dependency; throws CatalogError on the first bad
  // one. Keys get `providerSuffix` appended to nothing: it is kept for callers that pass one.
  std::shared_ptr<ResourceLocationMap> CreateLocator(const std::string& providerSuffix = {}) const;

  // The reader of catalog text, installed by the layer that owns the JSON library. Parse throws
  // CatalogError when none is installed or the text is not a catalog.
  using Reader = std::function<ContentCatalogData(std::string_view text)>;
  static void SetReader(Reader reader);
  static bool HasReader();
  static ContentCatalogData Parse(std::string_view text);
};

}  // namespace Engine::Addressables
