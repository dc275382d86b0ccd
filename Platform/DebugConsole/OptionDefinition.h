// One option of the debug console: an action button with its title, category and sort priority.
#pragma once

#include <functional>
#include <string>

namespace Engine::DebugConsole {

struct OptionDefinition {
  std::string name;
  std::string category = "Default";
  int sortPriority = 0;
  std::function<void()> action;
};

}  // namespace Engine::DebugConsole
