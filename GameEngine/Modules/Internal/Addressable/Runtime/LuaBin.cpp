/*
 * Reads two script-package formats: the binary container of scripts and the JSON map that lists
 * their paths. For the binary, the offset table is checked and stored first, and single entries
 * are then copied out by index, with each length checked at that time. The index and the bytes
 * belong together, so replacing the bytes calls for building the table again. The JSON map is
 * parsed in one step and shares no state with the container.
 */
#include "GameEngine/Modules/Internal/Addressable/Runtime/LuaBin.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonExceptions.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/LuaAssetMap.h"

namespace Lumeko::Modules::Addressable {

namespace {
// Assembles the value byte by byte, so the result does not depend on the machine's byte order: 01
// 02 00 00 gives 1 + 2 * 256 = 513. The shifts are done unsigned, since a high top byte would not
// fit a signed int.
std::int32_t ReadInt(const std::vector<std::uint8_t>& b, std::int64_t at) {
  if (at < 0 || at + 4 > static_cast<std::int64_t>(b.size()))
    throw LuaBinFormatException("Lua.bin: integer at " + std::to_string(at) + " runs past the end of the file");
  auto p = b.data() + at;
  return static_cast<std::int32_t>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                                   (std::uint32_t(p[3]) << 24));
}
}  // namespace

void LuaBin::ReadBinaryData(const std::string& folder, const std::string& fileName) {
  std::filesystem::path path = std::filesystem::path(folder) / (fileName.empty() ? FILE_NAME : fileName);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Could not find file '" + path.string() + "'.");
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // Indexing comes before the final assignment; if a check throws, the previously loaded file
  // remains usable.
  CreateIndexTable(bytes);
  binaryData_ = std::move(bytes);
}

void LuaBin::CreateIndexTable(const std::vector<std::uint8_t>& bytes) {
  std::int64_t size = static_cast<std::int64_t>(bytes.size());
  std::int32_t n = ReadInt(bytes, 0);
  if (n < 0) throw LuaBinFormatException("Lua.bin: negative entry count");
  // Checked before the vector is allocated, so a huge count in a short file cannot trigger a huge
  // allocation. With n = 3 the file needs at least 4 + 12 = 16 bytes.
  if (4 + 4 * static_cast<std::int64_t>(n) > size) throw LuaBinFormatException("Lua.bin: offset table runs past the end of the file");
  std::vector<std::int32_t> table(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t o = ReadInt(bytes, 4 + 4 * static_cast<std::int64_t>(i));
    // Offsets count from the start of the file and must leave room for the entry's 4-byte length.
    // The length itself is checked in GetScriptByIndex.
    if (o < 0 || static_cast<std::int64_t>(o) + 4 > size)
      throw LuaBinFormatException("Lua.bin: entry " + std::to_string(i) + " lies outside the file");
    table[static_cast<std::size_t>(i)] = o;
  }
  count = n;
  offsets = std::move(table);
  // The address test skips the copy when the caller passes BinaryData() itself, as after
  // SetBinaryData.
  if (&bytes != &binaryData_) binaryData_ = bytes;
}

// Returns an independent copy without the length prefix. With offset 16 and length 5 it holds
// bytes 20 to 24; length 0 gives an empty vector.
std::vector<std::uint8_t> LuaBin::GetScriptByIndex(int index) const {
  if (index < 0 || index >= count) throw ArgumentOutOfRangeException("Index out of range.", "index");
  std::int64_t o = offsets[static_cast<std::size_t>(index)];
  std::int32_t len = ReadInt(binaryData_, o);
  if (len < 0 || o + 4 + len > static_cast<std::int64_t>(binaryData_.size()))
    throw LuaBinFormatException("Lua.bin: entry " + std::to_string(index) + " runs past the end of the file");
  auto begin = binaryData_.begin() + static_cast<std::ptrdiff_t>(o + 4);
  return std::vector<std::uint8_t>(begin, begin + len);
}

// Absent and null members keep their defaults, and unknown members are ignored.
LuaAssetMap LuaAssetMap::FromJson(std::string_view text) {
  LKJsonObject root;
  try {
    root = LKJson::DeserializeWithoutWrapper(text);
  } catch (const LKJsonDeserializeException& e) {
    throw std::invalid_argument(std::string("AssetsMap: not JSON: ") + e.CauseText());
  }
  if (!root.IsDictionary()) throw std::invalid_argument("AssetsMap: not a JSON object");
  LuaAssetMap m;
  if (const LKJsonObject* v = root.Find("Version"); v && !v->IsNull()) {
    if (!v->StringPtr()) throw std::invalid_argument("AssetsMap: Version is not a text");
    m.Version = *v->StringPtr();
  }
  auto flag = [&](const char* key, bool& out) {
    if (const LKJsonObject* v = root.Find(key); v && !v->IsNull()) {
      if (!v->BoolValue()) throw std::invalid_argument(std::string("AssetsMap: ") + key + " is not a boolean");
      out = *v->BoolValue();
    }
  };
  flag("IsEncode", m.IsEncode);
  flag("IsCacheLua", m.IsCacheLua);
  if (const LKJsonObject* v = root.Find("LuaPaths"); v && !v->IsNull()) {
    const LKJsonList* list = v->AsList();
    if (!list) throw std::invalid_argument("AssetsMap: LuaPaths is not a list");
    // Repeated paths are kept here; LuaAsyncLoader::Init is where they are skipped.
    for (const LKJsonObject& p : *list) {
      if (!p.StringPtr()) throw std::invalid_argument("AssetsMap: LuaPaths holds a non-text");
      m.LuaPaths.push_back(*p.StringPtr());
    }
  }
  return m;
}

}  // namespace Lumeko::Modules::Addressable
