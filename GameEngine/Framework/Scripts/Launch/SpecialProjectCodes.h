// Fixed module ids and entry-option members of the launch.
#pragma once

#include <array>

namespace Lumeko::Framework::Launch {

// The codes are plain char pointers: compare them with a std::string, since == between two
// pointers compares addresses.
struct SpecialProjectCodes {
  static constexpr const char* DevMode = "__dev__";
  static constexpr const char* Standalone = "x";
  static constexpr const char* MainCode = "Main";
  static constexpr const char* CommonCode = "Common";
  static constexpr const char* FrameworkCode = "Framework";
  static constexpr const char* ModuleCode = "Modules";
  static constexpr const char* LuaAssetsCode = "AssetsMaps";
  // Repeats the texts of FrameworkCode and CommonCode, so a changed code must be changed here too.
  static constexpr std::array<const char*, 2> DefaultModules{"Framework", "Common"};
  static constexpr const char* DefaultAssetsMaps = "Assets/MainGame/AssetsMap.bytes";
};

}  // namespace Lumeko::Framework::Launch
