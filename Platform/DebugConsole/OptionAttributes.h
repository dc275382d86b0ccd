// Titles and categories of a container type's members: the type registry's attributes are bare markers,
// so the values the console shows live here, keyed by the registered type and the member's name.
#pragma once

#include <string>

#include "Platform/Reflection/Type.h"

namespace Engine::DebugConsole {

struct OptionAttribute {
  std::string displayName;  // empty: the member's name
  std::string category = "Default";
  int sortPriority = 0;
};

class OptionAttributes {
 public:
  static void Describe(Reflection::Type type, const std::string& member, OptionAttribute attribute);
  // Null when the member has none.
  static const OptionAttribute* Find(Reflection::Type type, const std::string& member);
};

}  // namespace Engine::DebugConsole
