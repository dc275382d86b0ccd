#include "Platform/DebugConsole/OptionsRegistry.h"

#include <algorithm>

namespace Engine::DebugConsole {

OptionsRegistry& OptionsRegistry::Instance() {
  static OptionsRegistry registry;
  return registry;
}

void OptionsRegistry::AddOptionContainer(std::shared_ptr<OptionContainer> container) {
  if (!container) return;
  if (std::find(containers_.begin(), containers_.end(), container) != containers_.end()) return;
  containers_.push_back(std::move(container));
}

bool OptionsRegistry::RemoveOptionContainer(const OptionContainer* container) {
  auto it = std::find_if(containers_.begin(), containers_.end(), [container](const auto& c) { return c.get() == container; });
  if (it == containers_.end()) return false;
  containers_.erase(it);
  return true;
}

}  // namespace Engine::DebugConsole
