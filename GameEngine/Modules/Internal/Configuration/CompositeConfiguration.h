// Layers stores: its own memory store first, then the store added last, then the earlier ones.
#pragma once

#include <memory>
#include <vector>

#include "GameEngine/Modules/Internal/Configuration/MemoryConfiguration.h"

namespace Lumeko::Modules::Configurations {

// Presents several stores as one, combining a private memory store with a list of added stores.
// Adding, setting and removing a property by key go to the memory store alone. The read methods
// are overridden here to work across the layers, and the typed getters inherited from the base
// build on them.
class CompositeConfiguration : public ConfigurationBase {
 public:
  CompositeConfiguration();
  explicit CompositeConfiguration(const std::vector<std::shared_ptr<IConfiguration>>& configurations);

  void AddConfiguration(std::shared_ptr<IConfiguration> configuration);
  bool RemoveConfiguration(const std::shared_ptr<IConfiguration>& configuration);
  std::shared_ptr<IConfiguration> GetFirstConfiguration(std::string_view key) const;
  std::shared_ptr<IConfiguration> GetConfiguration(int index) const;
  int getNumberOfConfigurations() const { return static_cast<int>(configurations_.size()); }
  // Shares the very store the three writers below use, so changes made through it count here too.
  std::shared_ptr<MemoryConfiguration> getMemoryConfiguration() const { return memory_; }

  bool IsEmpty() const override;
  bool ContainsKey(std::string_view key) const override;
  std::vector<std::string> GetKeys() const override;
  using ConfigurationBase::GetKeys;
  std::any GetProperty(std::string_view key) const override;
  using ConfigurationBase::GetProperty;
  void AddProperty(std::string_view key, std::any value) override { memory_->AddProperty(key, std::move(value)); }
  void SetProperty(std::string_view key, std::any value) override { memory_->SetProperty(key, std::move(value)); }
  // An added store holding the same key keeps its value.
  bool RemoveProperty(std::string_view key) override { return memory_->RemoveProperty(key); }
  void Clear() override;

 private:
  std::shared_ptr<MemoryConfiguration> memory_;
  std::vector<std::shared_ptr<IConfiguration>> configurations_;
};

}  // namespace Lumeko::Modules::Configurations
