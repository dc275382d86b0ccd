// An in-memory store: keys in insertion order.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "GameEngine/Modules/Internal/Configuration/ConfigurationBase.h"

namespace Lumeko::Modules::Configurations {

class MemoryConfiguration : public ConfigurationBase {
 public:
  MemoryConfiguration() = default;
  explicit MemoryConfiguration(const std::vector<std::pair<std::string, std::any>>& pairs);

  bool ContainsKey(std::string_view key) const override;
  std::vector<std::string> GetKeys() const override;
  using ConfigurationBase::GetKeys;
  std::any GetProperty(std::string_view key) const override;
  using ConfigurationBase::GetProperty;
  // Fails with AlreadyExistsException (message: the key) when the key exists.
  void AddProperty(std::string_view key, std::any value) override;
  void SetProperty(std::string_view key, std::any value) override;
  bool RemoveProperty(std::string_view key) override;
  void Clear() override;
  bool IsEmpty() const override { return order_.empty(); }

 private:
  std::vector<std::pair<std::string, std::any>> order_;
  std::map<std::string, std::size_t, std::less<>> index_;  // key -> position in order_
};

}  // namespace Lumeko::Modules::Configurations
