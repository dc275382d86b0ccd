// One option of the debug console: an action button (title, callback, category, sort priority) or a
// bool toggle. Held by shared pointer: scripts keep it as an opaque handle, pages to find its control.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Platform/DebugConsole/ActionControl.h"
#include "Platform/Reflection/Reflect.h"

namespace Engine::DebugConsole {

class OptionDefinition {
 public:
  enum class Kind { Action, Toggle };

  static std::shared_ptr<OptionDefinition> FromMethod(std::string name, std::function<void()> callback,
                                                      std::string category = "Default", int sortPriority = 0);
  static std::shared_ptr<OptionDefinition> Toggle(std::string name, std::function<bool()> get,
                                                  std::function<void(bool)> set, std::string category = "Default",
                                                  int sortPriority = 0);

  Kind kind = Kind::Action;
  std::string name;
  std::string category = "Default";
  int sortPriority = 0;
  std::function<void()> action;
  std::function<bool()> get;
  std::function<void(bool)> set;  // empty for a read-only toggle

  // The button the console made for an action option once it was added; null before (and for toggles).
  std::shared_ptr<ActionControl> Control() const { return control_; }

 private:
  friend class OptionsRegistry;
  std::shared_ptr<ActionControl> control_;
};

LUMEKO_REFLECTABLE(OptionDefinition);

}  // namespace Engine::DebugConsole
