// Constants of the Lua runtime.
#pragma once

namespace Lumeko::Framework::XLuas {

class XLuaConfig {
 public:
  static constexpr const char* LuaRootPath = "Assets";
  static constexpr const char* LuaScripts = "LuaScripts";
  static constexpr const char* LuaBundle = "LuaBundle";
  static constexpr const char* FrameworkPath = "Assets/GameEngine/Framework";
  static constexpr const char* ModulesPath = "Assets/GameEngine/Modules";
  static constexpr const char* MainGamePath = "Assets/MainGame";
  // Installs the deciphering loaders at the next environment start; nothing in the app sets it.
  static inline bool isXxtea = false;
};

}  // namespace Lumeko::Framework::XLuas
