// The registry of script roots, at most one per sub-app id; the earliest registered root that lists a
// name answers for it. Main loop only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/LuaPath.h"

namespace Lumeko::Framework::XLuas {

class LuaScriptPathManager {
 public:
  static LuaScriptPathManager& Instance();

  // Replaces the id's root with moduleRoot/LuaScripts when that folder exists (else the id has none).
  void UpdateLuaPath(const std::string& moduleRoot, const std::string& subAppId, bool useStreamingAssets);
  void RemoveLuaPath(const std::string& subAppId);
  void AddLuaPath(std::shared_ptr<LuaPath> path);
  std::shared_ptr<LuaPath> FindLuaPathBySubApplicationId(const std::string& subAppId) const;
  std::optional<Engine::Lua::Bytes> GetLuaBytes(const std::string& name) const;
  void Release() { LuaPaths.clear(); }

  std::vector<std::shared_ptr<LuaPath>> LuaPaths;
};

}  // namespace Lumeko::Framework::XLuas
