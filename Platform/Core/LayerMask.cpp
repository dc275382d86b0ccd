// Built-in layer names.
#include "Platform/Core/LayerMask.h"

#include <array>

namespace Engine {

namespace {
constexpr std::array<std::string_view, 32> kNames = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
}

int LayerMask::NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<int>(i);
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= static_cast<int>(kNames.size())) return {};
  return std::string(kNames[static_cast<std::size_t>(layer)]);
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (auto n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= 1 << l;
  return mask;
}

}  // namespace Engine
