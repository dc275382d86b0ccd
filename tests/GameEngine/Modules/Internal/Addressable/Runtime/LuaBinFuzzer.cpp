// Fuzz target: any bytes indexed as "Lua.bin" fail only with LuaBinFormatException; every script of a
// file that indexes reads or fails the same way, and the scripts that read, packed again, index and read
// back unchanged. The same bytes as the script root's "AssetsMap.bytes" fail only with
// std::invalid_argument.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "GameEngine/Modules/Internal/Addressable/Runtime/LuaAssetMap.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/LuaBin.h"

namespace {

using Lumeko::Modules::Addressable::ArgumentOutOfRangeException;
using Lumeko::Modules::Addressable::LuaAssetMap;
using Lumeko::Modules::Addressable::LuaBin;
using Lumeko::Modules::Addressable::LuaBinFormatException;
using Bytes = std::vector<std::uint8_t>;

void Check(bool condition) {
  if (!condition) std::abort();
}

void PutInt(Bytes& out, std::size_t at, std::int32_t v) {
  for (int k = 0; k < 4; ++k) out[at + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k));
}

// The writer's layout: count, offset table, then each script as its length and bytes.
Bytes Pack(const std::vector<Bytes>& scripts) {
  Bytes out(4 + 4 * scripts.size());
  PutInt(out, 0, static_cast<std::int32_t>(scripts.size()));
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    PutInt(out, 4 + 4 * i, static_cast<std::int32_t>(out.size()));
    std::size_t at = out.size();
    out.resize(at + 4);
    PutInt(out, at, static_cast<std::int32_t>(scripts[i].size()));
    out.insert(out.end(), scripts[i].begin(), scripts[i].end());
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    (void)LuaAssetMap::FromJson(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::invalid_argument&) {
  }

  const Bytes bytes(data, data + size);
  LuaBin bin;
  try {
    bin.CreateIndexTable(bytes);
  } catch (const LuaBinFormatException&) {
    return 0;
  }
  Check(bin.count >= 0 && static_cast<std::size_t>(bin.count) == bin.offsets.size() && bin.BinaryData() == bytes);
  for (int index : {-1, bin.count}) {
    try {
      (void)bin.GetScriptByIndex(index);
      std::abort();
    } catch (const ArgumentOutOfRangeException&) {
    }
  }
  std::vector<Bytes> scripts;
  for (int i = 0; i < bin.count; ++i) {
    try {
      scripts.push_back(bin.GetScriptByIndex(i));
    } catch (const LuaBinFormatException&) {
    }
  }
  LuaBin again;
  again.CreateIndexTable(Pack(scripts));
  Check(again.count == static_cast<int>(scripts.size()));
  for (int i = 0; i < again.count; ++i) Check(again.GetScriptByIndex(i) == scripts[static_cast<std::size_t>(i)]);
  return 0;
}
