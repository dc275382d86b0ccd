// One sub-app's script root: the names it answers for, read once when it is made.
//
// With an "AssetsMap.bytes" the map lists the names (and may point at the packed "Lua.bin");
// otherwise every "*.lua" below the root, relative to it with "/" separators.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "GameEngine/Modules/Internal/Addressable/Runtime/LuaBin.h"
#include "Platform/Lua/Bytes.h"

namespace Lumeko::Framework::XLuas {

class LuaPath {
 public:
  // Reads the names; read failures (and a map that repeats a packed path) reach the caller.
  LuaPath(std::string rootDirectory, std::string subAppId, bool useStreamingAssetsPath);

  std::string RootDirectory;
  std::string SubappID;
  bool UseStreamingAssetsPath = false;
  bool IsCacheLua = false;
  bool IsEncode = false;
  std::set<std::string> LuaPaths;

  // The script's bytes; none when the root does not answer for the name. Read failures propagate.
  std::optional<Engine::Lua::Bytes> GetLuaBytes(const std::string& name) const;

 private:
  Modules::Addressable::LuaBin luaBin_;
  std::map<std::string, int> luaPathDictionary_;
};

}  // namespace Lumeko::Framework::XLuas
