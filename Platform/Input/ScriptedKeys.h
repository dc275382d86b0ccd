// A keyboard source for tests and tools: key presses and typed text, read by the UI at its next frame
// step in the order given (a text field sees them as if typed).
#pragma once

#include <string>

#include "Platform/Input/Input.h"

namespace Engine {

class ScriptedKeys {
 public:
  static void Type(const std::string& text);
  static void Press(KeyCode key, bool shift = false, bool control = false);
};

}  // namespace Engine
