// Whole runs of the player against the desktop host: a package made from Demo/package (changed where a
// case needs it), a data folder prepared on disk, and the transcript the player writes to stdout.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void Write(const fs::path& p, const std::string& s) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << s;
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("lumeko-e2e-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    fs::copy(fs::path(std::getenv("LUMEKO_SOURCE_DIR")) / "Demo" / "package", root_ / "src", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path Assets() const { return root_ / "src" / "assets"; }
  fs::path Data() const { return root_ / "data"; }
  fs::path Cache() const { return root_ / "cache"; }

  // Packs the package and runs the player; the transcript lines come back.
  std::vector<std::string> Run(const std::string& extra = "") {
    std::string pack = "python3 '" + (fs::path(std::getenv("LUMEKO_SOURCE_DIR")) / "tools" / "pack.py").string() + "' '" +
                       (root_ / "src").string() + "' '" + (root_ / "base.apk").string() + "'";
    // Packed once per case: a new archive would (rightly) invalidate the cached package index.
    if (!fs::exists(root_ / "base.apk")) {
      EXPECT_EQ(std::system(pack.c_str()), 0);
    }
    std::string cmd = std::string("'") + LUMEKO_PLAYER_EXE + "' --unpaced --package '" + (root_ / "base.apk").string() +
                      "' --data '" + Data().string() + "' --cache '" + Cache().string() + "' " + extra + " 2>&1";
    std::vector<std::string> lines;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return lines;
    std::string line;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) {
      line += buf.data();
      if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        lines.push_back(line);
        line.clear();
      }
    }
    exitCode_ = ::pclose(p);
    return lines;
  }

  static long Find(const std::vector<std::string>& lines, const std::string& needle, long from = 0) {
    for (long i = from; i < static_cast<long>(lines.size()); ++i)
      if (lines[static_cast<std::size_t>(i)].find(needle) != std::string::npos) return i;
    return -1;
  }
  static int Count(const std::vector<std::string>& lines, const std::string& needle) {
    int n = 0;
    for (const auto& l : lines) n += l.find(needle) != std::string::npos;
    return n;
  }

  fs::path root_;
  int exitCode_ = -1;
};

const char* kGameLoaded = R"(["gameStatus","1"])";
const char* kEntryLoaded = "scene loaded: Garden";

TEST_F(StartupTest, TranscriptOrderFromHandshakeToEntryScene) {
  auto lines = Run();
  ASSERT_EQ(exitCode_, 0);
  // Each step after the one before it, in one pass over the transcript.
  const char* steps[] = {
      "SupportEngineProtocol:True",                       // the loader's creation step
      R"(["gameStatus","0"])",                            // EngineStart
      R"(U3D_NCI=:)",                                     // the host's actions arrive
      "lumeko://base/getDebug",                           // LoadGame: the launch starts
      "CopyFromStreamingAssetsFolderTask",                // built-in modules copied out
      "当前子包资源目录：",                                // the sub-app loader
      "boot: GameEngine.Framework.LuaScripts.Init",
      "boot: GameEngine.Modules.Public.Init",
      "GameBase.Start",
      "DemoGarden.Start",
      kGameLoaded,
      "Bee.awake",  // the entry scene's scripted component, made from the scene document
      kEntryLoaded,
      "Initialization scene loaded successfully.",
      "Bee.start with 2 wings",
      "DemoGarden.Done",
      "lumeko: ran",
  };
  long at = 0;
  for (const char* step : steps) {
    long found = Find(lines, step, at);
    ASSERT_GE(found, 0) << "missing after line " << at << ": " << step;
    at = found;
  }
  for (const char* once : {"GameBase.Start", "boot: GameEngine.Framework.LuaScripts.Init",
                           "boot: GameEngine.Modules.Public.Init", kGameLoaded, kEntryLoaded, "GameBase.OnSceneLoaded", "Bee.awake", "Bee.start"})
    EXPECT_EQ(Count(lines, once), 1) << once;
  for (const auto& l : lines)  // nothing failed but the scene value that has no script binding yet
    if (l.starts_with("[Error]") || l.starts_with("[Exception]")) {
      EXPECT_NE(l.find("without bindings"), std::string::npos) << l;
    }
}

TEST_F(StartupTest, SecondRunStartsFromTheCopiedModules) {
  ASSERT_GE(Find(Run(), "CopyFromStreamingAssetsFolderTask"), 0);
  EXPECT_TRUE(fs::exists(Data() / "Kv2App" / "DemoGarden" / "entries.json"));
  EXPECT_TRUE(fs::exists(Data() / "_qmr.cache"));
  auto second = Run();
  ASSERT_EQ(exitCode_, 0);
  EXPECT_EQ(Find(second, "CopyFromStreamingAssetsFolderTask"), -1);
  EXPECT_EQ(Find(second, "Save cache to"), -1);  // the package index came from its cache
  EXPECT_GE(Find(second, "当前子包资源目录：" + (Data() / "Kv2App" / "DemoGarden").string()), 0);
  EXPECT_GE(Find(second, kEntryLoaded), 0);
}

TEST_F(StartupTest, OnlyCompleteStagedUpdatesAreApplied) {
  // Two installed modules that are not built in, each with a staged update; only one is complete.
  for (const char* id : {"Extra", "Other"}) {
    Write(Data() / "Kv2App" / id / "entries.json", "[]");
    Write(Data() / "Kv2App" / id / "catalog_ab.json", "{}");
    Write(Data() / "Kv2App" / id / "data.txt", "installed");
    Write(Data() / "Kv2App" / id / "app.version.json",
          R"({"IsDownloadDone":1,"VersionCode":"1.0.0","KeyHashs":[{"Key":"base","FileHash":"a"}]})");
    Write(Cache() / "app_temp" / id / "data.txt", "staged");
  }
  Write(Cache() / "app_temp" / "Extra" / "app.version.json",
        R"({"IsDownloadDone":1,"VersionCode":"2.0.0","KeyHashs":[{"Key":"base","FileHash":"b"}]})");
  Write(Cache() / "app_temp" / "Other" / "app.version.json",
        R"({"IsDownloadDone":0,"VersionCode":"2.0.0","KeyHashs":[{"Key":"base","FileHash":""}]})");
  auto lines = Run();
  ASSERT_EQ(exitCode_, 0);
  EXPECT_EQ(Read(Data() / "Kv2App" / "Extra" / "data.txt"), "staged");
  EXPECT_NE(Read(Data() / "Kv2App" / "Extra" / "app.version.json").find("2.0.0"), std::string::npos);
  EXPECT_FALSE(fs::exists(Cache() / "app_temp" / "Extra"));
  EXPECT_EQ(Read(Data() / "Kv2App" / "Other" / "data.txt"), "installed");
  EXPECT_NE(Read(Data() / "Kv2App" / "Other" / "app.version.json").find("1.0.0"), std::string::npos);
  EXPECT_TRUE(fs::exists(Cache() / "app_temp" / "Other" / "data.txt"));
  EXPECT_GE(Find(lines, kEntryLoaded), 0);
}

TEST_F(StartupTest, BadModulesEndTheLaunchAsExpected) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
    const char* logged;
    bool gameLoaded;
    bool entryLoaded;
  } cases[] = {
      {"module list names a missing module",
       [](const fs::path& a) {
         Write(a / "Kv2App/DemoGarden/entries.json",
               R"([{"label":"Garden","resKey":"Assets/DemoGarden/Garden.scene","options":{"Modules":["Nope","../Main"]}}])");
       },
       "cannot find file:", true, true},
      {"configured module does not exist",
       [](const fs::path& a) {
         Write(a / "Kv2App/Config/application.android.properties.txt", "application.moduleName=Ghost\n");
       },
       "在子包目录下无法找到entries.json", true, false},
      {"entries not JSON",
       [](const fs::path& a) { Write(a / "Kv2App/DemoGarden/entries.json", "[{"); },
       "无法读取子包目录下的entries.json", true, false},
      {"empty entries list", [](const fs::path& a) { Write(a / "Kv2App/DemoGarden/entries.json", "[]"); },
       "子包没有入口", false, false},
      {"own catalog missing", [](const fs::path& a) { fs::remove(a / "Kv2App/DemoGarden/catalog_ab.json"); },
       "找到子包的catalog文件！子包寻址资源初始化失败！", false, false},
      {"version file not JSON",
       [](const fs::path& a) { Write(a / "Kv2App/DemoGarden/app.version.json", "{\"VersionCode\":"); },
       "[Exception] 无法反序列化当前json字符串", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.change(Assets());
    auto lines = Run("--frames 60");
    EXPECT_EQ(exitCode_, 0);
    EXPECT_GE(Find(lines, c.logged), 0);
    EXPECT_EQ(Find(lines, kGameLoaded) >= 0, c.gameLoaded);
    EXPECT_EQ(Find(lines, kEntryLoaded) >= 0, c.entryLoaded);
    EXPECT_TRUE(fs::exists(Data() / "Kv2App" / "Common" / "entries.json"));  // nothing installed is lost
  }
}

TEST_F(StartupTest, TheWaterDemoRunsItsPhysics) {
  // The water demo as the configured sub-app: liquid, rigid bodies, a drain and a Lua contact handler.
  Write(Assets() / "Kv2App/Config/application.android.properties.txt", "application.moduleName=DemoWater\n");
  auto lines = Run();
  ASSERT_EQ(exitCode_, 0);
  long done = Find(lines, "DemoWater.Done");
  ASSERT_GE(done, 0);
  const std::string& report = lines[static_cast<std::size_t>(done)];
  int particles = 0, drained = 0, hits = 0;
  char sprite[8] = {};
  ASSERT_EQ(std::sscanf(report.c_str() + report.find("particles="), "particles=%d drained=%d hits=%d sprite=%7s",
                        &particles, &drained, &hits, sprite),
            4)
      << report;
  EXPECT_GT(particles, 100);
  EXPECT_GT(drained, 0) << "the drain destroyed water";
  EXPECT_GT(hits, 0) << "the crate's Lua handler saw contacts";
  EXPECT_STREQ(sprite, "true") << "the package's drop sprite loaded";
  for (const auto& l : lines)
    if (l.starts_with("[Error]") || l.starts_with("[Exception]")) {
      EXPECT_NE(l.find("without bindings"), std::string::npos) << l;
    }
}

}  // namespace
