// The locator made from a content catalog: a hash map from key to its locations in catalog order.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "Platform/Addressables/IResourceLocator.h"

namespace Engine::Addressables {

// Holds the locations of one catalog in memory and serves them by key. It is filled through Add,
// normally by CreateLocator, and then read through the locator interface; it has no lock, so
// filling must be finished before threads share it.
class ResourceLocationMap : public IResourceLocator {
 public:
  ResourceLocationMap(std::string locatorId, std::string appId = {})
      : locatorId_(std::move(locatorId)), appId_(std::move(appId)) {}

  const std::string& AppId() const override { return appId_; }
  const std::string& LocatorId() const override { return locatorId_; }
  bool Locate(std::string_view key, Assets::AssetKind type, std::vector<LocationPtr>& out) const override;
  const std::vector<LocationPtr>* Find(std::string_view key) const override;
  std::vector<std::string> Keys() const override;

  void Add(const std::string& key, LocationPtr location);
  std::size_t LocationCount() const { return count_; }

 private:
  // Together with std::equal_to<>, is_transparent lets find take a string_view directly, without
  // building a std::string for each lookup.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::string locatorId_, appId_;
  std::unordered_map<std::string, std::vector<LocationPtr>, Hash, std::equal_to<>> locations_;
  std::size_t count_ = 0;
};

}  // namespace Engine::Addressables
