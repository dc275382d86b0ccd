// Layer names and bit masks. Built-in layers: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast",
// 4 "Water", 5 "UI"; the others are unnamed.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine {

struct LayerMask {
  int value = 0;

  static int NameToLayer(std::string_view name);  // -1 for an unknown name
  static std::string LayerToName(int layer);      // "" for an unnamed or invalid layer
  static int GetMask(std::initializer_list<std::string_view> names);  // unknown names add nothing
};

}  // namespace Engine
