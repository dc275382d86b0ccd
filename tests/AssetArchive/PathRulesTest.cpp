// Path normalisation, listing prefixes, wildcards, the index order and the cache file's JSON.
#include <gtest/gtest.h>

#include "AssetArchive/CacheFile.h"
#include "AssetArchive/IOException.h"
#include "AssetArchive/NameComparer.h"
#include "AssetArchive/PathHelper.h"
#include "Platform/Text/ArgumentException.h"

using namespace Lumeko::Union::QMR;

// The flag asks for a trailing slash even where the input has none: "a" gives "/a/". Dots count
// only as a whole segment, so "x..y" and "a/..." stay as they are, while "../a" climbs above the
// root and throws. One pair of surrounding quotes is dropped, but a single quote mark or an empty
// quoted path is an error.
TEST(PathHelper, NormalizeRelativePath) {
  struct Case {
    const char* in;
    bool force;
    const char* out;  // null: throws IOException
  } cases[] = {
      {"a/b.txt", false, "/a/b.txt"},      {"a/./b/../c", false, "/a/c"},   {"a//b", false, "/a/b"},
      {"a/b/", false, "/a/b/"},            {"a", true, "/a/"},              {".hidden", false, "/.hidden"},
      {"x..y", false, "/x..y"},            {"../a", false, nullptr},        {"\\a\\b", false, "/a/b"},
      {"/", false, "/"},                   {"/", true, "/"},                {"a/..", false, "/"},
      {"a/...", false, "/a/..."},          {"a/b/..", true, "/a/"},         {"\"a/b\"", false, "/a/b"},
      {"\"\"", false, nullptr},            {"a\"", false, nullptr},         {"a\tb", false, nullptr},
      {"中文/名字", false, "/中文/名字"}, {"a*", false, nullptr},          {"a?", false, nullptr},
      {"a>b", false, nullptr},             {"./a/./", true, "/a/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    if (c.out) {
      EXPECT_EQ(PathHelper::NormalizeRelativePath(c.in, c.force), c.out);
    } else {
      EXPECT_THROW(PathHelper::NormalizeRelativePath(c.in, c.force), IOException);
    }
  }
  // An empty path is a different error from a malformed one. It is caught by hand so that its
  // message and parameter name can be checked too; if nothing is thrown, ADD_FAILURE reports it.
  try {
    PathHelper::NormalizeRelativePath("", false);
    ADD_FAILURE();
  } catch (const Engine::ArgumentException& e) {
    EXPECT_STREQ(e.what(), "Empty or null");
    EXPECT_EQ(e.ParamName(), "relative");
  }
}

TEST(PathHelper, TrailingSeparatorsAndCombine) {
  // A run of trailing separators shrinks to its last one, whichever kind that is: "a/\" gives
  // "a\", and "a\\/" gives "a/". A single one is left alone.
  const std::pair<const char*, const char*> fix[] = {
      {"a", "a"}, {"/", "/"}, {"//", "/"}, {"a/", "a/"}, {"a//", "a/"}, {"a/\\", "a\\"}, {"a\\\\/", "a/"}};
  for (auto [in, out] : fix) EXPECT_EQ(PathHelper::FixTrailingDirectorySeparators(in), out) << in;
  struct Case {
    const char *a, *b, *out;
  } combine[] = {{"a", "", "a"}, {"", "b", "b"}, {"a", "/b", "/b"}, {"a/", "b", "a/b"}, {"a\\", "b", "a\\b"}, {"a", "b", "a/b"}};
  // A second part that starts with a slash replaces the first altogether. Otherwise a slash is put
  // between them only if the first part does not already end in a separator of either kind.
  for (const auto& c : combine) EXPECT_EQ(PathHelper::CombineSlash(c.a, c.b), c.out) << c.a << "+" << c.b;
}

// Matching covers the whole name and ignores case, beyond ASCII too. A "?" takes one character,
// not one byte, so it matches "中", which is three bytes in UTF-8. A "*" may match nothing but does
// not cross a line feed, and "." and "[x]" stand for themselves.
TEST(PathHelper, WildcardMatch) {
  struct Case {
    const char *pattern, *name;
    bool match;
  } cases[] = {
      {"*.json", "entries.json", true}, {"*.json", "entries.json.bak", false}, {"*.JSON", "a.json", true},
      {"*.*", "noext", false},          {"*.*", "a.b", true},                  {"?", "中", true},
      {"??", "中", false},              {"a*b*c", "aXbYbZc", true},            {"a*b*c", "aXbYbZ", false},
      {"*", "", true},                  {"a.b", "aXb", false},                 {"[x]", "[x]", true},
      {"*", "line\nfeed", false},       {"É*", "été", true},
  };
  for (const auto& c : cases) EXPECT_EQ(PathHelper::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// Names are compared by their folded UTF-16 units, not by UTF-8 bytes or code points. U+1F600
// shows the difference: its first unit is 0xD83D, below 0xFF41, although its code point is higher.
// The index is sorted in this order, so a change here also changes which saved caches are
// accepted.
TEST(NameComparer, OrdersIgnoringCaseAsUtf16Units) {
  struct Case {
    const char *a, *b;
    int sign;
  } cases[] = {
      {"/Kv2App/Main/a", "/kv2app/main/A", 0},
      {"/a", "/a/", -1},                 // a proper prefix first
      {"/a/b", "/a-b", 1},               // '/' (0x2F) after '-' (0x2D)
      {"/Z", "/a", 1},
      {"/_", "/a", 1},                   // '_' (0x5F) after 'A' (0x41) once folded
      {"é", "É", 0},                     // Latin-1
      {"ÿ", "Ÿ", 0},                     // U+00FF and U+0178
      {"жук", "ЖУК", 0},                 // Cyrillic
      {"ｆｕｌｌ", "ＦＵＬＬ", 0},   // full-width Latin
      {"ơ", "Ơ", 0},                     // Latin Extended-B
      {"ạ", "Ạ", 0},                     // Latin Extended Additional
      {"ό", "Ό", 0},                     // Greek with tonos
      {"ǆ", "Ǆ", 0},                     // a digraph: its title case folds the same
      {"ß", "SS", 1},                    // no simple upper case: only one unit each
      {"ό", "Α", -1},                    // folded U+038C before U+0391
      {"\xF0\x9F\x98\x80", "\xEF\xBD\x81", -1},  // U+1F600 (a surrogate pair) below U+FF41
      {"中", "文", -1},
  };
  for (const auto& c : cases) {
    // Only the sign matters, so results are reduced to -1, 0 or 1. The second check swaps the
    // arguments and expects the opposite sign, as a sort needs.
    int got = NameComparer::Compare(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(-((got > 0) - (got < 0)), [&] { int r = NameComparer::Compare(c.b, c.a); return (r > 0) - (r < 0); }());
  }
  EXPECT_TRUE(NameComparer::StartsWith("/KV2APP/main/x", "/Kv2App/Main/"));
  // A name shorter than the prefix does not match, even when all of it agrees.
  EXPECT_FALSE(NameComparer::StartsWith("/Kv2App/Mai", "/Kv2App/Main/"));
}

TEST(CacheFile, RoundTripAndRejectedShapes) {
  // The values hold what the writer has to escape or carry through: quotes, a backslash, a tab,
  // Chinese text, and 9,000,000,000, which does not fit in 32 bits.
  CacheInfo info{"1.0 \"beta\"", "ChineseSimplified", "/data/app/pkg\\x",
                 {"base.apk", "split_中文.apk"},
                 {{"/Kv2App/a\tb.txt", 0, 3, 10}, {"/lku/中文.txt", 1, 9000000000, 0}}};
  // Kept for the list of bad inputs below, which cuts off its last character and appends one to
  // it.
  std::string text = CacheFile::Write(info);
  EXPECT_EQ(CacheFile::Parse(text), info);
  // Blanks between tokens and escapes of every kind read back too.
  auto spaced = CacheFile::Parse(
      " { \"zipPaths\" : [ \"a\\u002Eapk\" ] , \"entryInfos\" : [ ] , \"version\" : \"\\ud83d\\ude00\" ,"
      " \"language\" : \"\" , \"dataPath\" : \"\\/x\" } ");
  // An ASSERT, because the lines after it dereference the result. The keys stand in another order
  // than Write uses, so order must not matter to the parser.
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->zipPaths[0], "a.apk");
  EXPECT_EQ(spaced->version, "\xF0\x9F\x98\x80");
  EXPECT_EQ(spaced->dataPath, "/x");

  // From the fourth on, each text breaks one rule: a missing key, a number for a string, a
  // repeated key, an unknown key, a fractional index, an entry without its size, a zip index that
  // is too large, half a surrogate pair, and a raw line feed inside a string.
  const std::string bad[] = {
      "",
      text.substr(0, text.size() - 1),
      text + "x",
      "{\"version\":\"1\",\"language\":\"\",\"dataPath\":\"\",\"zipPaths\":[]}",
      "{\"version\":1,\"language\":\"\",\"dataPath\":\"\",\"zipPaths\":[],\"entryInfos\":[]}",
      "{\"version\":\"\",\"version\":\"\",\"language\":\"\",\"dataPath\":\"\",\"zipPaths\":[],\"entryInfos\":[]}",
      "{\"version\":\"\",\"language\":\"\",\"dataPath\":\"\",\"zipPaths\":[],\"entryInfos\":[],\"more\":1}",
      "{\"version\":\"\",\"language\":\"\",\"dataPath\":\"\",\"zipPaths\":[],\"entryInfos\":[{\"fullName\":\"/a\",\"zipIndex\":0,\"entryIndex\":1.5,\"size\":1}]}",
      "{\"version\":\"\",\"language\":\"\",\"dataPath\":\"\",\"zipPaths\":[],\"entryInfos\":[{\"fullName\":\"/a\",\"zipIndex\":0,\"entryIndex\":1}]}",
      "{\"version\":\"\",\"language\":\"\",\"dataPath\":\"\",\"zipPaths\":[],\"entryInfos\":[{\"fullName\":\"/a\",\"zipIndex\":99999999999,\"entryIndex\":1,\"size\":1}]}",
      "{\"version\":\"\\ud800\",\"language\":\"\",\"dataPath\":\"\",\"zipPaths\":[],\"entryInfos\":[]}",
      "{\"version\":\"a\nb\",\"language\":\"\",\"dataPath\":\"\",\"zipPaths\":[],\"entryInfos\":[]}",
  };
  // Rejection means an empty result for the whole text, neither an exception nor a partly filled
  // cache.
  for (const auto& b : bad) EXPECT_EQ(CacheFile::Parse(b), std::nullopt) << b;
}
