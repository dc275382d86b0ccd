// Base of an options container: an object whose members the debug console shows as options.
#pragma once

namespace Engine::DebugConsole {

class OptionContainer {
 public:
  virtual ~OptionContainer() = default;

 protected:
  OptionContainer() = default;
};

}  // namespace Engine::DebugConsole
