// The package asset reader over real archives: index, lookups, listings, reads, the cache and its checks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "AssetArchive/ApkImpl.h"
#include "AssetArchive/CacheFile.h"
#include "AssetArchive/IOException.h"
#include "AssetArchive/QuillmereLoader.h"
#include "GameEngine/Framework/Packages/App/UnionUtils.h"
#include "Platform/Core/Application.h"
#include "Platform/Files/FileFaults.h"
#include "Platform/Files/ReadFile.h"
#include "Platform/Log/Debug.h"
#include "Platform/Text/ArgumentException.h"
#include "Platform/Zip/ZipError.h"
#include "tests/Support/Files/Files.h"

using namespace Lumeko::Union::QMR;
namespace fs = std::filesystem;
using Lumeko::Tests::Hex;
using Lumeko::Tests::ReadFile;
using Lumeko::Tests::RunCommand;
using Lumeko::Tests::SourcePath;
using Lumeko::Tests::TempDir;
using Lumeko::Tests::WriteFile;

namespace {

// An entry to put into a test archive. Its name is the full one inside the archive, with the
// "assets/" that the reader's own paths leave out.
struct Item {
  std::string name;
  std::string text;
  bool deflate = false;
};

std::string JsonText(const std::string& s) {
  std::string o = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') o += '\\';
    if (c < 0x20) {
      // Room for the six characters of the escape and the closing zero.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      o += buf;
    } else {
      o += static_cast<char>(c);
    }
  }
  return o + "\"";
}

// Writes the items as a JSON spec and has a Python script build the archive from it, which allows
// names an ordinary zip tool would not make. A failed ASSERT in here leaves only this helper; the
// test that called it goes on.
void MakeArchive(const fs::path& out, const std::vector<Item>& items) {
  std::string spec = "{\"entries\":[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Contents go through Hex, so a zero byte or a byte order mark need not survive as JSON text.
    std::vector<unsigned char> bytes(items[i].text.begin(), items[i].text.end());
    spec += (i ? "," : "") + std::string("[") + JsonText(items[i].name) + ",\"" + Hex(bytes) + "\"," +
            (items[i].deflate ? "true" : "false") + "]";
  }
  spec += "]}";
  fs::path specFile = out.string() + ".json";
  WriteFile(specFile, spec);
  const std::string script = SourcePath("tests/AssetArchive/make_archive.py");
  ASSERT_EQ(RunCommand("python3 " + script + " '" + out.string() + "' '" + specFile.string() + "'").exitCode, 0);
  // The spec lies beside the archive, in the folder the reader scans, so it is taken away again.
  fs::remove(specFile);
}

// The archive most tests share, in an order that is not sorted. Of its 32 entries 15 are indexed:
// two are bare folders, three lie outside the whitelist and twelve have unsafe names. Adding an
// entry here means updating the name list, the warning count and the listings below.
const std::vector<Item> kPackage = {
    {"assets/uno.cfg", "uno=1"},
    {"assets/airtest.json", "{}"},
    {"assets/Kv2App/", ""},
    {"assets/Kv2App/Config/application.properties.txt", "application.logLevel=2\n", true},
    {"assets/Kv2App/Main/entries.json", "{\"entries\":[]}"},
    {"assets/Kv2App/Main/LuaScripts/main.lua", std::string(5000, 'x'), true},
    {"assets/Kv2App/Main/LuaScripts/Boot/boot.lua", "return 1"},
    {"assets/Kv2App/main/lower.txt", "lower"},
    {"assets/Kv2App/Main/zz.txt", "after the lower-case folder"},
    {"assets/Kv2App/OnlyDeeper/Sub/deep.json", "{}"},
    {"assets/Kv2App/Empty/", ""},
    {"assets/Kv2App/zero.bin", ""},
    {"assets/Kv2App/noext", "n"},
    {"assets/Kv2App/utf16.txt", std::string("\xFF\xFE" "h\0i\0", 6)},
    {"assets/Kv2App/bom8.txt", "\xEF\xBB\xBF" "中文"},
    {"assets/subapp2/x.txt", "subapp2"},
    {"assets/CommonData/中文/名字.txt", "你好", true},
    {"assets/other/skip.txt", "outside the whitelist"},
    {"assets/top.txt", "directly in assets"},
    {"assets/kv2app/lowercase-prefix.txt", "not whitelisted: the prefix test is case-sensitive"},
    {"assets/Kv2App/../../escape.txt", "unsafe"},
    {"assets/Kv2App//double.txt", "unsafe"},
    {"assets/Kv2App/./dot.txt", "unsafe"},
    {"assets/Kv2App/back\\slash.txt", "unsafe"},
    // Names a lookup refuses: indexed, they would be listed and then fail every read.
    {"assets/Kv2App/ctrl\x01.txt", "unsafe"},
    {"assets/Kv2App/del\x7f.txt", "unsafe"},
    {"assets/Kv2App/a:b.txt", "unsafe"},
    {"assets/Kv2App/what?.txt", "unsafe"},
    {"assets/Kv2App/star*.txt", "unsafe"},
    {"assets/Kv2App/q\"uote.txt", "unsafe"},
    {"assets/Kv2App/<angle>.txt", "unsafe"},
    {"assets/Kv2App/bar|.txt", "unsafe"},
};

// The reader and the application settings are global, so each test gets fresh folders and resets
// both the reader and the settings it depends on. Tests that need their own archives build on this
// class directly.
class LoaderTest : public ::testing::Test {
 protected:
  // Must stay the first member: the two paths below are initialised from it, and it is destroyed
  // after them.
  TempDir tmp;
  fs::path pkg = tmp.Path() / "pkg";
  fs::path data = tmp.Path() / "data";
  // Filled by the log sink and emptied by Start, so after a Start it holds the messages of that
  // start alone.
  std::vector<Engine::LogEntry> logs;

  void SetUp() override {
    fs::create_directories(pkg);
    fs::create_directories(data);
    // Drops whatever index an earlier test left in the same process.
    QuillmereLoader::ResetForTests();
    Engine::Application::SetPersistentDataPath(data.string());
    // The data path names the base archive itself, while the reader looks through the folder
    // around it.
    Engine::Application::SetDataPath((pkg / "base.apk").string());
    Engine::Application::SetSystemLanguage("English");
    SetVersion("1.2.3");
    Engine::Debug::SetSink([this](const Engine::LogEntry& e) { logs.push_back(e); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it has to go before the fixture does.
    Engine::Debug::SetSink({});
    QuillmereLoader::ResetForTests();
    Lumeko::Union::UnionUtils::SetAppConfig(nullptr);
  }

  // Installs a new configuration with only the version set. The version is among the values a
  // saved cache must agree with, so changing it makes the cache stale.
  static void SetVersion(const std::string& v) {
    auto c = std::make_shared<Lumeko::Union::AppConfig>();
    c->versionName = v;
    Lumeko::Union::UnionUtils::SetAppConfig(c);
  }

  // A fresh process as far as the reader knows; true when it scanned (and saved the cache).
  bool Start() {
    QuillmereLoader::ResetForTests();
    // Messages of the previous start would otherwise be taken for a scan in this one.
    logs.clear();
    QuillmereLoader::Initialize();
    for (auto& e : logs) {
      // A scan is recognised only by the start of this log message. If its wording changes, every
      // start looks as if it had come from the cache.
      if (e.message.rfind("[QMR] Save cache to: ", 0) == 0) return true;
    }
    return false;
  }

  fs::path CachePath() const { return data / "_qmr.cache"; }
  std::string Text(std::string_view path) { return QuillmereLoader::ReadAllText(path); }
};

// Starts each test with the shared archive already scanned and its cache on disk.
class PackageTest : public LoaderTest {
 protected:
  void SetUp() override {
    // Comes first because it makes the folder the archive is written to. The ASSERT after it
    // proves that the first start really scanned and saved.
    LoaderTest::SetUp();
    MakeArchive(pkg / "base.apk", kPackage);
    ASSERT_TRUE(Start());
  }
};

using List = std::vector<std::string>;

}  // namespace

TEST_F(PackageTest, IndexesTheWhitelistAndSkipsUnsafeNames) {
  const auto& index = ApkImpl::Index();
  EXPECT_EQ(index.zipPaths, List{(pkg / "base.apk").string()});
  // Names are kept as the archive spells them; case is ignored only when they are ordered and
  // looked up.
  List names;
  for (auto& e : index.entryInfos) names.push_back(e.fullName);
  // Sorted ignoring case, so the two spellings of Main interleave.
  EXPECT_EQ(names, (List{"/airtest.json", "/CommonData/中文/名字.txt", "/Kv2App/bom8.txt", "/Kv2App/Config/application.properties.txt",
                         "/Kv2App/Main/entries.json", "/Kv2App/main/lower.txt", "/Kv2App/Main/LuaScripts/Boot/boot.lua",
                         "/Kv2App/Main/LuaScripts/main.lua", "/Kv2App/Main/zz.txt",
                         "/Kv2App/noext", "/Kv2App/OnlyDeeper/Sub/deep.json", "/Kv2App/utf16.txt", "/Kv2App/zero.bin",
                         "/subapp2/x.txt", "/uno.cfg"}));
  // Four names are refused for their shape (the ".." path, the double slash, the "." segment, the
  // backslash) and eight for a forbidden character. An exact count also shows that entries merely
  // outside the whitelist bring no such warning.
  int unsafe = 0;
  for (auto& e : logs) unsafe += e.type == Engine::LogType::Warning && e.message.find("unsafe entry") != std::string::npos;
  EXPECT_EQ(unsafe, 12);
}

// Files are found in any case, folders only as spelled: "KV2APP/MAIN/ENTRIES.JSON" exists,
// "Kv2App/MAIN" does not. Folders are known only through the files beneath them, so "Kv2App/Empty"
// does not exist although the archive has an entry for it, and "Kv2App/OnlyDeeper" does because of
// a file further down. A trailing slash rules out a file.
TEST_F(PackageTest, FileAndDirectoryLookups) {
  struct Case {
    const char* path;
    bool file, dir;
  } cases[] = {
      {"Kv2App/Main/entries.json", true, false},
      {"/Kv2App/Main/entries.json", true, false},
      {"\\Kv2App\\Main\\entries.json", true, false},
      {"Kv2App//Main/./entries.json", true, false},
      {"Kv2App/Main/LuaScripts/../entries.json", true, false},
      {"\"Kv2App/Main/entries.json\"", true, false},
      {"KV2APP/MAIN/ENTRIES.JSON", true, false},
      {"uno.cfg", true, false},
      {"top.txt", false, false},
      {"other/skip.txt", false, false},
      {"subapp2/x.txt", true, false},
      {"commondata/中文/名字.TXT", true, false},
      {"/", false, true},
      {"Kv2App", false, true},
      {"Kv2App/Main", false, true},
      {"Kv2App/main/", false, true},
      {"kv2app/Main", false, false},
      {"Kv2App/MAIN", false, false},
      {"Kv2App/Empty", false, false},
      {"Kv2App/OnlyDeeper", false, true},
      {"Kv2App/Main/entries.json/", false, false},
      {"Kv2App/../escape.txt", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Both questions are asked for every path, so an answer of the wrong kind shows up too.
    EXPECT_EQ(QuillmereLoader::FileExists(c.path), c.file);
    EXPECT_EQ(QuillmereLoader::DirectoryExists(c.path), c.dir);
  }
}

// Results start with the path as the caller wrote it, with or without its leading slash, and extra
// trailing slashes shrink to one. An empty pattern matches everything. A folder is listed only if
// it holds a file directly: "Kv2App/OnlyDeeper" is missing even from the recursive listing, while
// its "Sub" is there. Folders come in the order of their first file in the index, so
// "LuaScripts/Boot/" precedes "LuaScripts/", as boot.lua sorts before main.lua.
TEST_F(PackageTest, ListingsKeepTheCallersPathAndWalkCaseVariantFolders) {
  using SO = SearchOption;
  struct Case {
    const char* path;
    const char* pattern;
    SO option;
    bool dirs;
    List expected;
  } cases[] = {
      {"Kv2App/Main", "", SO::TopDirectoryOnly, false, {"Kv2App/Main/entries.json", "Kv2App/Main/zz.txt"}},
      {"Kv2App/Main/", "", SO::TopDirectoryOnly, false, {"Kv2App/Main/entries.json", "Kv2App/Main/zz.txt"}},
      {"Kv2App/Main//", "*", SO::TopDirectoryOnly, false, {"Kv2App/Main/entries.json", "Kv2App/Main/zz.txt"}},
      {"/Kv2App/Main", "*.json", SO::TopDirectoryOnly, false, {"/Kv2App/Main/entries.json"}},
      {"Kv2App/main", "", SO::TopDirectoryOnly, false, {"Kv2App/main/lower.txt"}},
      {"Kv2App/Main", "*.lua", SO::AllDirectories, false,
       {"Kv2App/Main/LuaScripts/Boot/boot.lua", "Kv2App/Main/LuaScripts/main.lua"}},
      {"Kv2App", "*.*", SO::TopDirectoryOnly, false,
       {"Kv2App/bom8.txt", "Kv2App/utf16.txt", "Kv2App/zero.bin"}},
      {"Kv2App", "NOEXT", SO::TopDirectoryOnly, false, {"Kv2App/noext"}},
      {"Kv2App", "?ero.b?n", SO::TopDirectoryOnly, false, {"Kv2App/zero.bin"}},
      {"/", "", SO::TopDirectoryOnly, false, {"airtest.json", "uno.cfg"}},
      {"Kv2App", "", SO::TopDirectoryOnly, true, {"Kv2App/Config/", "Kv2App/Main/", "Kv2App/main/"}},
      {"Kv2App", "", SO::AllDirectories, true,
       {"Kv2App/Config/", "Kv2App/Main/", "Kv2App/main/", "Kv2App/Main/LuaScripts/Boot/", "Kv2App/Main/LuaScripts/",
        "Kv2App/OnlyDeeper/Sub/"}},
      {"Kv2App", "m*", SO::TopDirectoryOnly, true, {"Kv2App/Main/", "Kv2App/main/"}},
      // CommonData holds only a subfolder, so the root lists it not.
      {"/", "", SO::TopDirectoryOnly, true, {"Kv2App/", "subapp2/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.pattern + (c.dirs ? " dirs" : " files"));
    auto got = c.dirs ? QuillmereLoader::GetDirectories(c.path, c.pattern, c.option)
                      : QuillmereLoader::GetFiles(c.path, c.pattern, c.option);
    // Compares the order as well as the contents, so a listing that changes order fails here.
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(PackageTest, ReadsBytesTextsAndStreams) {
  EXPECT_EQ(Text("kv2app/config/APPLICATION.properties.txt"), "application.logLevel=2\n");
  // The file is little-endian UTF-16 behind the mark FF FE. The text comes back as UTF-8 without
  // the mark, and the next line checks the same for a UTF-8 mark.
  EXPECT_EQ(Text("Kv2App/utf16.txt"), "hi");
  EXPECT_EQ(Text("Kv2App/bom8.txt"), "中文");
  EXPECT_EQ(Text("CommonData/中文/名字.txt"), "你好");
  // An empty file is a valid result, not a missing one.
  EXPECT_TRUE(QuillmereLoader::ReadAllBytes("Kv2App/zero.bin").empty());
  EXPECT_EQ(Text("Kv2App/zero.bin"), "");
  std::string line;
  std::getline(*QuillmereLoader::OpenText("uno.cfg"), line);
  EXPECT_EQ(line, "uno=1");

  auto stream = QuillmereLoader::OpenRead("Kv2App/Main/LuaScripts/main.lua");
  // The length is that of the unpacked contents, although this entry is made with the deflate
  // flag.
  EXPECT_EQ(stream.Length(), 5000);
  std::string got;
  // 5000 is not a multiple of 333 (15 full blocks make 4995), so the reading has to end on a short
  // block before the zero that stops the loop.
  char buf[333];
  while (std::size_t n = stream.Read(buf, sizeof buf)) got.append(buf, n);
  EXPECT_EQ(got, std::string(5000, 'x'));
}

TEST_F(PackageTest, BadPathsAndMissingFilesReachTheCaller) {
  // Turns the outcome of a call into text. A call that throws nothing gives "no error", which then
  // fails the comparison instead of passing unseen.
  auto message = [](auto fn) -> std::string {
    try {
      fn();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no error";
  };
  using QL = QuillmereLoader;
  // The messages quote the path as the caller gave it, not its normalised form.
  EXPECT_EQ(message([] { QL::FileExists(""); }), "Empty or null");
  EXPECT_EQ(message([] { QL::FileExists("a|b"); }), "Invalid characters:a|b");
  EXPECT_EQ(message([] { QL::FileExists("\"a"); }), "Invalid characters:\"a");
  EXPECT_EQ(message([] { QL::DirectoryExists("../a"); }), "Invalid path: double dot error (before 2):../a");
  // The number is the position just after the offending "..". In "a/../../b" the first ".." only
  // cancels "a"; the second, at 5 and 6, climbs above the root, which gives 7.
  EXPECT_EQ(message([] { QL::GetFiles("a/../../b"); }), "Invalid path: double dot error (before 7):a/../../b");
  // Reading has its own check for an empty path, with other words than the lookups use.
  EXPECT_EQ(message([] { QL::ReadAllBytes(""); }), "Empty path");
  EXPECT_THROW(QL::FileExists("a:b"), IOException);
  try {
    QL::ReadAllBytes("Kv2App/missing.txt");
    ADD_FAILURE();
  } catch (const FileNotFoundException& e) {
    EXPECT_STREQ(e.what(), "File not found");
    // The exception carries the caller's spelling, without the slash that normalising puts in
    // front.
    EXPECT_EQ(e.FileName(), "Kv2App/missing.txt");
  }
  // The archive does hold this file, but it is outside the whitelist, so for the reader it is
  // missing.
  EXPECT_THROW(QL::OpenRead("top.txt"), FileNotFoundException);
  EXPECT_THROW(QL::GetFiles("Kv2App/Main/entries.json"), IOException);
  EXPECT_THROW(QL::GetFiles("Kv2App/Nothing"), DirectoryNotFoundException);
  // Differs from the real folder only in case, which is enough to make it unknown.
  EXPECT_THROW(QL::GetDirectories("kv2app"), DirectoryNotFoundException);
}

TEST_F(PackageTest, CacheIsWrittenOnceAndServesTheNextStart) {
  auto text = ReadFile(CachePath());
  std::string s(text.begin(), text.end());
  // Searching backwards from position 0 tests only the beginning. The cache keeps the folder of
  // the package and the archives by bare file name.
  EXPECT_EQ(s.rfind("{\"version\":\"1.2.3\",\"language\":\"English\",\"dataPath\":\"" + pkg.string() +
                        "\",\"zipPaths\":[\"base.apk\"],\"entryInfos\":[{\"fullName\":",
                    0),
            0u);
  // Holds only while neither the temporary path nor an indexed name contains a space.
  EXPECT_EQ(s.find(' '), std::string::npos);
  // The temporary file beside the cache must not be left behind after a successful save.
  EXPECT_FALSE(fs::exists(CachePath().string() + ".tmp"));
  // A copy, because the next Start replaces the reader's index.
  const CacheInfo scanned = ApkImpl::Index();
  EXPECT_FALSE(Start());
  EXPECT_EQ(ApkImpl::Index(), scanned);
  EXPECT_EQ(Text("Kv2App/Main/zz.txt"), "after the lower-case folder");
  // A start served by the cache leaves the file as it was, byte for byte.
  EXPECT_EQ(ReadFile(CachePath()), text);
}

// Each case spoils one thing the cache depends on and expects a new scan instead of an error or a
// wrong index.
TEST_F(PackageTest, UntrustworthyCachesAreRescanned) {
  // The valid cache, put back before each case and edited by several of them.
  const std::string good = [&] {
    auto b = ReadFile(CachePath());
    return std::string(b.begin(), b.end());
  }();
  // Changes the first occurrence only. If the text to replace is not there the test fails, so a
  // change of the cache format cannot turn a case into one that spoils nothing.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    auto pos = s.find(from);
    EXPECT_NE(pos, std::string::npos) << from;
    if (pos != std::string::npos) s.replace(pos, from.size(), to);
    return s;
  };
  // The spoiling step runs between two starts, after the first has accepted the restored cache.
  struct Case {
    const char* name;
    std::function<void()> spoil;
  } cases[] = {
      {"another version", [&] { SetVersion("1.2.4"); }},
      {"empty version", [&] { SetVersion(""); }},
      {"no app config", [&] { Lumeko::Union::UnionUtils::SetAppConfig(nullptr); }},
      {"another language", [&] { Engine::Application::SetSystemLanguage("ChineseSimplified"); }},
      {"moved package", [&] {
         // The archive is copied along, so the scan in the new folder succeeds and only the
         // changed location makes the cache stale.
         fs::create_directories(tmp.Path() / "moved");
         fs::copy_file(pkg / "base.apk", tmp.Path() / "moved" / "base.apk");
         Engine::Application::SetDataPath((tmp.Path() / "moved" / "base.apk").string());
       }},
      {"not JSON", [&] { WriteFile(CachePath(), std::string("{\"version\":")); }},
      {"zip index out of range", [&] { WriteFile(CachePath(), replaced("\"zipIndex\":0", "\"zipIndex\":1")); }},
      {"negative entry index", [&] { WriteFile(CachePath(), replaced("\"entryIndex\":", "\"entryIndex\":-")); }},
      {"unsorted names", [&] { WriteFile(CachePath(), replaced("/CommonData/", "/zzz/")); }},
      {"unsafe name", [&] { WriteFile(CachePath(), replaced("/CommonData/", "/../")); }},
      {"archive name with a folder", [&] { WriteFile(CachePath(), replaced("\"base.apk\"", "\"../pkg/base.apk\"")); }},
      {"archive missing", [&] { WriteFile(CachePath(), replaced("\"base.apk\"", "\"gone.apk\"")); }},
      {"archive newer than the cache", [&] {
         struct timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
         struct stat st;
         ::stat(CachePath().c_str(), &st);
         // Dated five seconds after the cache itself, so the result does not hang on the clock or
         // on the precision of the file times.
         times[1].tv_sec = st.st_mtim.tv_sec + 5;
         times[1].tv_nsec = 0;
         ::utimensat(AT_FDCWD, (pkg / "base.apk").c_str(), times, 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes everything an earlier case may have changed: cache, version, language, data path and
    // file times. The archive is touched before the cache, so the cache is not the older one.
    WriteFile(CachePath(), good);
    SetVersion("1.2.3");
    Engine::Application::SetSystemLanguage("English");
    Engine::Application::SetDataPath((pkg / "base.apk").string());
    ::utime((pkg / "base.apk").c_str(), nullptr);
    ::utime(CachePath().c_str(), nullptr);
    // Proves that the restored state is accepted. Without it, a scan after the spoiling step could
    // have another cause.
    ASSERT_FALSE(Start());
    c.spoil();
    EXPECT_TRUE(Start());
    // The new scan must also leave an index that works.
    EXPECT_TRUE(QuillmereLoader::FileExists("Kv2App/Main/entries.json"));
  }
}

// Case folding follows the Unicode simple mapping of every script, not only Latin, Greek and Cyrillic
// basics; a cache sorted by an earlier folding is not trusted.
TEST_F(PackageTest, ACacheWithoutTheMarkerIsRebuiltWhenTheArchiveHasIt) {
  const std::string good = Engine::Files::ReadWholeFile(CachePath());
  // What a reader that did not index the marker wrote for this archive.
  const std::string marker = "{\"fullName\":\"/airtest.json\"";
  auto at = good.find(marker);
  ASSERT_NE(at, std::string::npos);
  std::string older = good;
  // From the start of the entry to its closing brace, plus one for the brace and one for the
  // comma. There is a comma because "/airtest.json" sorts first and other entries follow.
  older.erase(at, good.find('}', at) + 2 - at);  // the entry and its ","
  WriteFile(CachePath(), older);
  ::utime(CachePath().c_str(), nullptr);
  // Version, language, path and times still agree, so the missing marker alone causes the scan.
  EXPECT_TRUE(Start());
  EXPECT_TRUE(QuillmereLoader::FileExists("airtest.json"));
  EXPECT_EQ(Engine::Files::ReadWholeFile(CachePath()), good);
  EXPECT_FALSE(Start());  // and that cache then serves
}

// The counterpart of the test before: without "assets/airtest.json" in the archive its absence
// from the cache is no fault, or such a package would be scanned on every start. A file of the
// same name in a subfolder does not count as the marker.
TEST_F(LoaderTest, ACacheWithoutTheMarkerServesAnArchiveWithoutIt) {
  MakeArchive(pkg / "base.apk", {{"assets/Kv2App/a.txt", "a"}, {"assets/Kv2App/airtest.json", "not the marker"}});
  ASSERT_TRUE(Start());
  EXPECT_FALSE(Start());
  EXPECT_FALSE(QuillmereLoader::FileExists("airtest.json"));
}

TEST_F(LoaderTest, LettersOfEveryScriptMatchInEitherCaseAndOlderCachesAreRebuilt) {
  MakeArchive(pkg / "base.apk", {{"assets/Kv2App/Tiếng/ơ.txt", "o horn"},
                                 {"assets/Kv2App/ạ.txt", "a dot"},
                                 {"assets/Kv2App/ό.txt", "omicron tonos"},
                                 {"assets/Kv2App/Α.txt", "alpha"}});
  ASSERT_TRUE(Start());
  struct Case {
    const char* path;
    const char* text;
  } cases[] = {
      {"Kv2App/Tiếng/ơ.txt", "o horn"},  {"KV2APP/TIẾNG/Ơ.TXT", "o horn"},
      {"Kv2App/Ạ.txt", "a dot"},         {"Kv2App/Ό.txt", "omicron tonos"},
      {"kv2app/α.TXT", "alpha"},
  };
  for (const auto& c : cases) {
    // These lookups use the index of a fresh scan, so they test the folding itself apart from any
    // cache.
    EXPECT_TRUE(QuillmereLoader::FileExists(c.path)) << c.path;
    EXPECT_EQ(Text(c.path), c.text) << c.path;
  }
  EXPECT_FALSE(QuillmereLoader::DirectoryExists("Kv2App/TIẾNG"));  // folders match only as spelled

  // Folded, "ό" (U+038C) sorts before "Α" (U+0391); unfolded (an older table), after it.
  std::string cache = Engine::Files::ReadWholeFile(CachePath());
  auto omicron = cache.find("{\"fullName\":\"/Kv2App/ό.txt\"");
  auto alpha = cache.find("{\"fullName\":\"/Kv2App/Α.txt\"");
  ASSERT_LT(omicron, alpha);
  auto end = cache.find('}', alpha) + 1;
  // Exchanges the two neighbouring entries: what comes before them, the alpha entry, a comma, the
  // omicron entry without the comma that followed it, then the rest. The text stays valid JSON, so
  // only its order can get it refused.
  std::string older = cache.substr(0, omicron) + cache.substr(alpha, end - alpha) + "," +
                      cache.substr(omicron, alpha - 1 - omicron) + cache.substr(end);
  WriteFile(CachePath(), older);
  EXPECT_TRUE(Start());
  // The new scan writes back exactly the cache it had before the exchange.
  EXPECT_EQ(Engine::Files::ReadWholeFile(CachePath()), cache);
  EXPECT_TRUE(QuillmereLoader::FileExists("Kv2App/Ό.txt"));
}

TEST_F(LoaderTest, RebuiltArchiveUnderAValidCacheFailsTheReadAndDropsTheCache) {
  MakeArchive(pkg / "base.apk", {{"assets/Kv2App/a.txt", "old"}, {"assets/Kv2App/b.txt", "bee"}});
  ASSERT_TRUE(Start());
  // Same names, other sizes and order; the old timestamp hides the rebuild from the start-up check.
  struct stat before;
  ::stat((pkg / "base.apk").c_str(), &before);
  // The two entries change places, so positions saved in the cache now lead to the wrong file.
  // "bee", now first, is as long as "old" was, so its length does not give the mix-up away.
  MakeArchive(pkg / "base.apk", {{"assets/Kv2App/b.txt", "bee"}, {"assets/Kv2App/a.txt", "newer"}});
  struct timespec times[2] = {before.st_atim, before.st_mtim};
  // Moved 100 seconds back, so the rebuilt archive looks older than the cache.
  times[0].tv_sec -= 100;
  times[1].tv_sec -= 100;
  ::utimensat(AT_FDCWD, (pkg / "base.apk").c_str(), times, 0);
  // The start accepts the stale cache, so the mistake can only come to light at the first read.
  ASSERT_FALSE(Start());
  // The read has to fail instead of returning another file's bytes. It also deletes the cache,
  // which is why the next start scans and finds the new contents.
  EXPECT_THROW(QuillmereLoader::ReadAllBytes("Kv2App/a.txt"), IOException);
  EXPECT_FALSE(fs::exists(CachePath()));
  EXPECT_TRUE(Start());
  EXPECT_EQ(Text("Kv2App/a.txt"), "newer");
  EXPECT_EQ(Text("Kv2App/b.txt"), "bee");
}

TEST_F(LoaderTest, SplitArchivesDuplicatesAndBrokenArchives) {
  // A split archive made by the zip tool, beside the base archive.
  fs::create_directories(tmp.Path() / "src/assets/lku/Sub");
  WriteFile(tmp.Path() / "src/assets/lku/Sub/split.txt", std::string("from the split"));
  // Run from inside "src" so that the names in the archive begin with "assets/".
  ASSERT_EQ(RunCommand("cd " + (tmp.Path() / "src").string() + " && zip -qr " + (pkg / "split.apk").string() + " assets").exitCode, 0);
  MakeArchive(pkg / "base.apk", {{"assets/Kv2App/a.txt", "a"}});
  // Another file in the package folder must not disturb the scan.
  WriteFile(pkg / "notes.txt", std::string("not an archive"));
  ASSERT_TRUE(Start());
  EXPECT_EQ(ApkImpl::Root(), (pkg / "base.apk").string());
  EXPECT_EQ(Text("lku/Sub/split.txt"), "from the split");
  EXPECT_EQ(Text("Kv2App/a.txt"), "a");
  // With two archives the cache must also keep which one each file belongs to; the read after this
  // start shows that it does.
  EXPECT_FALSE(Start());
  EXPECT_EQ(Text("lku/Sub/split.txt"), "from the split");

  // An empty `other` means that the case needs only the base archive. The expected message names
  // the entry that came second and the archive it was found in.
  struct Case {
    const char* name;
    std::vector<Item> base, other;
    std::string message;
  } cases[] = {
      {"same name in two archives", {{"assets/Kv2App/x.txt", "1"}}, {{"assets/Kv2App/x.txt", "2"}},
       "Paths duplicate! /Kv2App/x.txt, " + (pkg / "other.apk").string()},
      {"names that differ in case", {{"assets/Kv2App/X.txt", "1"}, {"assets/Kv2App/x.txt", "2"}}, {},
       "Paths duplicate! /Kv2App/x.txt, " + (pkg / "base.apk").string()},
      {"names that differ in the case of ơ", {{"assets/Kv2App/ơ.txt", "1"}, {"assets/Kv2App/Ơ.txt", "2"}}, {},
       "Paths duplicate! /Kv2App/Ơ.txt, " + (pkg / "base.apk").string()},
  };
  fs::remove(pkg / "split.apk");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes what the previous case may have left; removing a file that is not there is no error.
    fs::remove(pkg / "other.apk");
    MakeArchive(pkg / "base.apk", c.base);
    if (!c.other.empty()) MakeArchive(pkg / "other.apk", c.other);
    fs::remove(CachePath());
    // Start is not used here, since Initialize is expected to throw.
    QuillmereLoader::ResetForTests();
    try {
      QuillmereLoader::Initialize();
      ADD_FAILURE();
    } catch (const Engine::InvalidOperationException& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    // A failed start must not leave the reader marked as ready with half an index.
    EXPECT_FALSE(QuillmereLoader::IsInitialized());
  }

  fs::remove(pkg / "other.apk");
  MakeArchive(pkg / "base.apk", {{"assets/Kv2App/a.txt", "a"}});
  // Kept whole so that the same archive can be put back below.
  auto bytes = ReadFile(pkg / "base.apk");
  // A zip file has its directory at the end, so the first half alone has lost it.
  WriteFile(pkg / "base.apk", bytes.data(), bytes.size() / 2);
  QuillmereLoader::ResetForTests();
  EXPECT_THROW(QuillmereLoader::Initialize(), Engine::Zip::ZipError);
  EXPECT_FALSE(QuillmereLoader::IsInitialized());
  WriteFile(pkg / "base.apk", bytes);
  // Called without a reset: after a failure, a second attempt in the same process must work.
  QuillmereLoader::Initialize();
  EXPECT_TRUE(QuillmereLoader::IsInitialized());
}

TEST_F(LoaderTest, CacheWriteFailureKeepsTheIndexInMemory) {
  MakeArchive(pkg / "base.apk", {{"assets/Kv2App/a.txt", "a"}});
  // The disk fills while the cache is written.
  Engine::Files::SetFaultHookForTesting([](Engine::Files::FaultPoint at, const fs::path&) {
    return at == Engine::Files::FaultPoint::Write ? ENOSPC : 0;
  });
  QuillmereLoader::ResetForTests();
  // The scan itself succeeds and only saving fails. The caller learns of it through the exception.
  EXPECT_THROW(QuillmereLoader::Initialize(), IOException);
  // The hook is global and would fail later writes as well, so it is removed at once.
  Engine::Files::SetFaultHookForTesting(nullptr);
  // No partly written cache may stay behind, or the next process would find it.
  EXPECT_FALSE(fs::exists(CachePath()));
  EXPECT_FALSE(QuillmereLoader::IsInitialized());
  fs::remove(pkg / "base.apk");  // a second scan would fail now
  // No reset before this call, as that would drop the index the failed start kept in memory.
  QuillmereLoader::Initialize();
  EXPECT_TRUE(QuillmereLoader::IsInitialized());
  EXPECT_TRUE(QuillmereLoader::FileExists("Kv2App/a.txt"));
}

TEST_F(LoaderTest, ConcurrentReadsAfterACachedStart) {
  std::vector<Item> items;
  // Each file can be told from the others: f0 and f26 both consist of "a", but have 3000 and 3026
  // bytes. Every second one has the deflate flag, so both kinds are read at the same time.
  for (int i = 0; i < 40; ++i) items.push_back({"assets/subapp/f" + std::to_string(i), std::string(3000 + i, char('a' + i % 26)), i % 2 == 0});
  MakeArchive(pkg / "base.apk", items);
  ASSERT_TRUE(Start());
  ASSERT_FALSE(Start());  // archives now open on first read, from whichever thread reads first
  // The threads only count mismatches; the check itself is made once, after they have all ended.
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // The thread number is captured by value because the loop goes on changing its own variable
    // while the thread runs.
    threads.emplace_back([&, t] {
      for (int k = 0; k < 40; ++k) {
        // Each thread reads all 40 files but starts five further on than the one before, thread 7
        // at file 35, so different entries are read at once from the start.
        int i = (k + t * 5) % 40;
        auto b = QuillmereLoader::ReadAllBytes("subapp/f" + std::to_string(i));
        if (std::string(b.begin(), b.end()) != items[static_cast<std::size_t>(i)].text) ++bad;
      }
    });
  }
  // Comes before the count is read and before the locals that the threads refer to go away.
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
}
