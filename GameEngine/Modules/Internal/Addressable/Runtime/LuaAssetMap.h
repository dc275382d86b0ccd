// The model of a script root's "AssetsMap.bytes": format version, flags and every script path in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Lumeko::Modules::Addressable {

struct LuaAssetMap {
  std::string Version = "1.0.0";
  bool IsEncode = false;
  bool IsCacheLua = false;
  std::vector<std::string> LuaPaths;

  // Keys match field names exactly; a missing key keeps its default. Throws std::invalid_argument for
  // text that is not a JSON object or a member of the wrong kind.
  static LuaAssetMap FromJson(std::string_view text);
};

}  // namespace Lumeko::Modules::Addressable
