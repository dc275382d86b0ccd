// The debug console's registry of option containers: each registered once, listed in registration order.
#pragma once

#include <memory>
#include <vector>

#include "Platform/DebugConsole/OptionContainer.h"

namespace Engine::DebugConsole {

class OptionsRegistry {
 public:
  static OptionsRegistry& Instance();

  // Adding a container already registered, or null, changes nothing.
  void AddOptionContainer(std::shared_ptr<OptionContainer> container);
  // False when the container was not registered.
  bool RemoveOptionContainer(const OptionContainer* container);
  const std::vector<std::shared_ptr<OptionContainer>>& Containers() const { return containers_; }

  // Forgets every container (tests start each case clean).
  void Clear() { containers_.clear(); }

 private:
  OptionsRegistry() = default;
  std::vector<std::shared_ptr<OptionContainer>> containers_;
};

}  // namespace Engine::DebugConsole
