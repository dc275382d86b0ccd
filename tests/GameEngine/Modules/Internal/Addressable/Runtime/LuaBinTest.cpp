// "Lua.bin" and "AssetsMap.bytes": read against files written by an independent script, and damaged files.
#include <gtest/gtest.h>

#include <filesystem>

#include "GameEngine/Modules/Internal/Addressable/Runtime/LuaAssetMap.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/LuaBin.h"
#include "tests/Support/Files/Files.h"

namespace Lumeko::Testing {
namespace {

namespace fs = std::filesystem;
using Modules::Addressable::ArgumentOutOfRangeException;
using Modules::Addressable::LuaAssetMap;
using Modules::Addressable::LuaBin;
using Bytes = std::vector<std::uint8_t>;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Encodes each value as four bytes, lowest first, which is how the reader expects the count,
// offsets and lengths. The cast to unsigned gives negative values a defined bit pattern to shift:
// -4 becomes FC FF FF FF.
Bytes Ints(std::initializer_list<std::int32_t> v) {
  Bytes out;
  for (std::int32_t i : v)
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(i) >> (8 * k)));
  return out;
}
// Takes the first part by value, so the append works on a copy and the caller's bytes stay as they
// were.
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class LuaBinTest : public ::testing::Test {
 protected:
  Tests::TempDir tmp{"lumeko-luabin"};
  // Each argument is put in single quotes, so spaces, parentheses and the empty string reach the
  // script as one argument; an entry must not contain a single quote itself. A failed ASSERT
  // leaves only this helper, not the test that called it.
  void Write(const std::string& name, const std::vector<std::string>& entries, bool dup = false) {
    const auto script = Tests::SourcePath("tests/GameEngine/Modules/Internal/Addressable/Runtime/write_lua_bin.py");
    std::string cmd = "python3 '" + script.string() + "' '" + (tmp.Path() / name).string() + "'";
    if (dup) cmd += " --dup";
    for (auto& e : entries) cmd += " '" + e + "'";
    ASSERT_EQ(Tests::RunCommand(cmd).exitCode, 0);
  }
};

TEST_F(LuaBinTest, ReadsEntriesWrittenByAnIndependentWriter) {
  // The flag adds a fourth table slot to the three entries, so the count below is 4.
  Write("Lua.bin", {"print(1)", "", "return {x = 1}"}, true);
  LuaBin bin;
  bin.ReadBinaryData(tmp.Path().string(), "");  // an empty name reads "Lua.bin"
  ASSERT_EQ(bin.count, 4);
  EXPECT_EQ(bin.GetScriptByIndex(0), B("print(1)"));
  EXPECT_TRUE(bin.GetScriptByIndex(1).empty());
  EXPECT_EQ(bin.GetScriptByIndex(2), B("return {x = 1}"));
  EXPECT_EQ(bin.GetScriptByIndex(3), bin.GetScriptByIndex(0));  // two slots, one entry
  EXPECT_TRUE(bin.lengths.empty());

  // The same reader is used again: its count goes from 4 to 1, so a second read replaces the first
  // table.
  Write("other.bin", {"x"});
  bin.ReadBinaryData(tmp.Path().string(), "other.bin");
  EXPECT_EQ(bin.count, 1);
  EXPECT_THROW(bin.ReadBinaryData((tmp.Path() / "nowhere").string(), ""), std::runtime_error);
}

TEST_F(LuaBinTest, IndexesOutsideTheTableFail) {
  LuaBin bin;
  // A lone zero count is a valid file. Index 0 equals the count here and is therefore already
  // outside.
  bin.CreateIndexTable(Ints({0}));
  EXPECT_EQ(bin.count, 0);
  for (int i : {-1, 0, 1}) {
    try {
      bin.GetScriptByIndex(i);
      ADD_FAILURE() << i;
    } catch (const ArgumentOutOfRangeException& e) {
      EXPECT_STREQ(e.what(), "Index out of range.");
      EXPECT_EQ(e.ParamName(), "index");
    }
  }
}

// Damaged files never make the reader touch a byte outside them (ASan watches the copies).
TEST_F(LuaBinTest, DamagedFilesFailInsteadOfReadingOutside) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool failsOnIndex;  // the table is fine, entry 0 is not
  } cases[] = {
      {"empty", {}, false},
      {"short count", Bytes{1, 0}, false},
      {"negative count", Ints({-1}), false},
      {"huge count", Ints({0x7fffffff}), false},
      {"table past end", Ints({2, 12}), false},
      {"negative offset", Ints({1, -4}), false},
      {"offset past end", Ints({1, 100}), false},
      {"length field cut", Cat(Ints({1, 8}), Bytes{5, 0}), false},
      {"entry past end", Cat(Ints({1, 8, 10}), B("abc")), true},
      {"negative length", Ints({1, 8, -2}), true},
      {"length near the int limit", Ints({1, 8, 0x7ffffff0}), true},
  };
  for (auto& c : cases) {
    LuaBin bin;
    // Damage to the count, the table or a length field shows while indexing. A bad length value
    // shows only when the entry is read: {1, 8, 10} with "abc" has its length at byte 8 and its
    // text at byte 12, where 3 bytes stand instead of 10.
    if (!c.failsOnIndex) {
      EXPECT_ANY_THROW(bin.CreateIndexTable(c.bytes)) << c.name;
      continue;
    }
    ASSERT_NO_THROW(bin.CreateIndexTable(c.bytes)) << c.name;
    EXPECT_THROW(bin.GetScriptByIndex(0), Modules::Addressable::LuaBinFormatException) << c.name;
  }
}

TEST(LuaAssetMapTest, ReadsFieldsByExactNameWithDefaults) {
  // There is no "Version" key, so the default is read back; the lower-case "isencode" is passed
  // over, not refused.
  auto m = LuaAssetMap::FromJson(R"({"IsCacheLua":true,"LuaPaths":["a.lua","b/c.lua.bytes"],"isencode":true})");
  EXPECT_EQ(m.Version, "1.0.0");
  EXPECT_FALSE(m.IsEncode);  // keys match exactly
  EXPECT_TRUE(m.IsCacheLua);
  EXPECT_EQ(m.LuaPaths, (std::vector<std::string>{"a.lua", "b/c.lua.bytes"}));
  // Texts the JSON reader fails on (cut short, as the fuzzer found) fail the same way as the others.
  for (const char* bad : {"[1,2]", R"({"LuaPaths":"a.lua"})", R"({"IsCacheLua":"yes"})", "not json",
                          R"({"LuaPaths":["a.lua")", R"({"Version":"1.0.0","IsEncode":fa)"})
    EXPECT_THROW(LuaAssetMap::FromJson(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace Lumeko::Testing
