// Built-in layer names and the ones the package's settings give the unnamed layers.
#include "Platform/Core/LayerMask.h"

#include <array>

#include "Platform/Log/Debug.h"

namespace Engine {

namespace {
// Keeps one process-wide table of 32 layer names, seeded from the built-in list, and answers
// lookups by name or number from it. An unnamed layer holds an empty string, which is also how the
// setter tells free layers from built-in ones. Building a mask goes through the name lookup, so it
// follows the names set last.
constexpr std::array<std::string_view, 32> kBuiltIn = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};

std::array<std::string, 32>& Names() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    for (std::size_t i = 0; i < kBuiltIn.size(); ++i) n[i] = std::string(kBuiltIn[i]);
    return n;
  }();
  return names;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so without this check an empty name would match the first
  // of them.
  if (name.empty()) return -1;
  const auto& names = Names();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= 32) return {};
  return Names()[static_cast<std::size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  // Each known name sets the bit of its layer: "Default" (0) and "UI" (5) give 1 | 32 = 33.
  for (auto n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= 1 << l;
  return mask;
}

int LayerMask::SetLayerNames(const std::vector<std::pair<int, std::string>>& entries) {
  auto& names = Names();
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::string(kBuiltIn[i]);
  int set = 0;
  for (const auto& [layer, name] : entries) {
    const std::string what = "Layer name '" + name + "' for layer " + std::to_string(layer);
    // The range check has to come first, because the branches after it index the arrays with this
    // number.
    if (layer < 0 || layer >= 32) {
      Debug::LogWarning(what + " skipped: layers are 0 to 31");
    } else if (!kBuiltIn[static_cast<std::size_t>(layer)].empty()) {
      Debug::LogWarning(what + " skipped: the layer is built in (" + std::string(kBuiltIn[static_cast<std::size_t>(layer)]) + ")");
    } else if (name.empty()) {
      Debug::LogWarning(what + " skipped: empty name");
    } else if (!names[static_cast<std::size_t>(layer)].empty()) {
      Debug::LogWarning(what + " skipped: the layer is already named '" + names[static_cast<std::size_t>(layer)] + "'");
    } else if (NameToLayer(name) >= 0) {
      // The lookup reads the table being filled, so the first entry wins: with 6 "A" then 7 "A",
      // the second is skipped.
      Debug::LogWarning(what + " skipped: layer " + std::to_string(NameToLayer(name)) + " has that name");
    } else {
      names[static_cast<std::size_t>(layer)] = name;
      ++set;
    }
  }
  return set;
}

}  // namespace Engine
