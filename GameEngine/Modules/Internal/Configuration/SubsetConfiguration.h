// A view of another store under a dotted prefix: key k reads the parent's prefix + "." + k.
#pragma once

#include <memory>
#include <string>

#include "GameEngine/Modules/Internal/Configuration/ConfigurationBase.h"

namespace Lumeko::Modules::Configurations {

class SubsetConfiguration : public ConfigurationBase {
 public:
  SubsetConfiguration(std::string prefix, std::shared_ptr<ConfigurationBase> parent);

  std::string GetParentKey(std::string_view key) const;
  std::string GetChildKey(std::string_view key) const;

  // Nested subsets view the root store with the joined prefix.
  std::shared_ptr<IConfiguration> Subset(std::string_view prefix) override;
  bool ContainsKey(std::string_view key) const override;
  std::vector<std::string> GetKeys() const override;
  using ConfigurationBase::GetKeys;
  std::any GetProperty(std::string_view key) const override;
  using ConfigurationBase::GetProperty;
  void AddProperty(std::string_view key, std::any value) override;
  void SetProperty(std::string_view key, std::any value) override;
  bool RemoveProperty(std::string_view key) override;
  void Clear() override;

  const std::string& Prefix() const { return prefix_; }

 private:
  std::string prefix_;
  std::shared_ptr<ConfigurationBase> parent_;
};

}  // namespace Lumeko::Modules::Configurations
