// Layer names and bit masks. Built-in layers: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast",
// 4 "Water", 5 "UI"; the others (3 and 6 to 31) are unnamed until the package's settings name them
// (SetLayerNames, called by the launch).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

struct LayerMask {
  int value = 0;

  static int NameToLayer(std::string_view name);  // -1 for an unknown name
  static std::string LayerToName(int layer);      // "" for an unnamed or invalid layer
  static int GetMask(std::initializer_list<std::string_view> names);  // unknown names add nothing

  // Names the unnamed layers, replacing the names set before (an empty list clears them). An entry
  // for a built-in or out-of-range layer, an empty name, a name already taken or a second name for
  // one layer is skipped with a warning. Gives the number of names set. Main thread only.
  static int SetLayerNames(const std::vector<std::pair<int, std::string>>& names);
};

}  // namespace Engine
