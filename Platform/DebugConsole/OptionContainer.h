// Base of an options container: an object whose members the debug console shows as options. A container
// type registers itself with the type registry; the console turns its public parameterless instance
// methods into action buttons and its public readable bool properties into toggles (OptionAttributes
// gives them their titles and categories).
#pragma once

#include "Platform/Reflection/Reflect.h"

namespace Engine::DebugConsole {

class OptionContainer {
 public:
  virtual ~OptionContainer() = default;

 protected:
  OptionContainer() = default;
};

LUMEKO_REFLECTABLE(OptionContainer);

}  // namespace Engine::DebugConsole
