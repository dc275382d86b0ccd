// A locator: the locations of one content catalog by key (address or label).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Platform/Addressables/ResourceLocation.h"

namespace Engine::Addressables {

class IResourceLocator {
 public:
  virtual ~IResourceLocator() = default;
  // The app id lookups may filter by; empty unless the catalog names one.
  virtual const std::string& AppId() const = 0;
  virtual const std::string& LocatorId() const = 0;
  // Appends the locations of `key` whose resource type is `type` (any type for Object); false when none.
  virtual bool Locate(std::string_view key, Assets::AssetKind type, std::vector<LocationPtr>& out) const = 0;
  // Every location of `key`, or null.
  virtual const std::vector<LocationPtr>* Find(std::string_view key) const = 0;
  virtual std::vector<std::string> Keys() const = 0;
};

}  // namespace Engine::Addressables
