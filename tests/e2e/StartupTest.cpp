// Whole runs of the player against the desktop host: a package made from Demo/package (changed where a
// case needs it), a data folder prepared on disk, and the transcript the player writes to stdout.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Assets/Texture2D.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Nginx/NginxServer.h"

namespace fs = std::filesystem;

namespace {

using Lumeko::Tests::ReadFileText;
using Lumeko::Tests::SourcePath;
using Lumeko::Tests::WriteFile;

class StartupTest : public ::testing::Test {
 protected:
  // Called again by a table case for a fresh folder.
  void SetUp() override {
    tmp_.emplace(std::string("lumeko-e2e-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    root_ = tmp_->Path();
    fs::copy(SourcePath("Demo/package"), root_ / "src", fs::copy_options::recursive);
  }

  fs::path Assets() const { return root_ / "src" / "assets"; }
  fs::path Data() const { return root_ / "data"; }
  fs::path Cache() const { return root_ / "cache"; }

  // Packs the package and runs the player; the transcript lines come back.
  // `env` goes before the command (variables to set or unset, as env(1) takes them).
  std::vector<std::string> Run(const std::string& extra = "", const std::string& env = "") {
    std::string pack = "python3 '" + SourcePath("tools/pack.py").string() + "' '" + (root_ / "src").string() + "' '" +
                       (root_ / "base.apk").string() + "'";
    // Packed once per case: a new archive would (rightly) invalidate the cached package index.
    if (!fs::exists(root_ / "base.apk")) {
      EXPECT_EQ(Lumeko::Tests::RunCommand(pack).exitCode, 0);
    }
    std::string cmd = (env.empty() ? std::string() : "env " + env + " ") + "'" + LUMEKO_PLAYER_EXE + "' --unpaced --package '" + (root_ / "base.apk").string() +
                      "' --data '" + Data().string() + "' --cache '" + Cache().string() + "' " + extra + " 2>&1";
    auto run = Lumeko::Tests::RunCommand(cmd);
    exitCode_ = run.exitCode;
    std::vector<std::string> lines;
    std::istringstream out(run.out);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    return lines;
  }

  static long Find(const std::vector<std::string>& lines, const std::string& needle, long from = 0) {
    for (long i = from; i < static_cast<long>(lines.size()); ++i)
      if (lines[static_cast<std::size_t>(i)].find(needle) != std::string::npos) return i;
    return -1;
  }
  // Each step after the one before it; the line of the last, or -1 (the missing step reported).
  static long InOrder(const std::vector<std::string>& lines, std::initializer_list<const char*> steps) {
    long at = 0;
    for (const char* step : steps) {
      long found = Find(lines, step, at);
      if (found < 0) {
        ADD_FAILURE() << "missing after line " << at << ": " << step;
        return -1;
      }
      at = found;
    }
    return at;
  }
  static int Count(const std::vector<std::string>& lines, const std::string& needle) {
    int n = 0;
    for (const auto& l : lines) n += l.find(needle) != std::string::npos;
    return n;
  }

  std::optional<Lumeko::Tests::TempDir> tmp_;
  fs::path root_;
  int exitCode_ = -1;
};

const char* kGameLoaded = R"(["gameStatus","1"])";
const char* kEntryLoaded = "scene loaded: Garden";

// The demo's whole run with its package server on loopback nginx: the handshake, the entry scene, the
// sub-package list, the switch to "DemoRiver", its interstitial change, the install of "DemoForest"
// through the download manager and the switch to it.
TEST_F(StartupTest, TranscriptOrderFromHandshakeToTheInterstitial) {
  Lumeko::Tests::NginxServer server;
  std::string build = "python3 '" + (fs::path(std::getenv("LUMEKO_SOURCE_DIR")) / "tools" / "package_server.py").string() +
                      "' '" + (fs::path(std::getenv("LUMEKO_SOURCE_DIR")) / "Demo").string() + "' '" +
                      server.Root().string() + "' '" + server.BaseUrl() + "'";
  ASSERT_EQ(std::system(build.c_str()), 0);
  auto lines = Run("--package-server '" + server.BaseUrl() + "'");
  ASSERT_EQ(exitCode_, 0);
  // Each step after the one before it, in one pass over the transcript.
  const char* steps[] = {
      "SupportEngineProtocol:True",         // the loader's creation step
      R"(["gameStatus","0"])",              // EngineStart
      R"(U3D_NCI=:)",                       // the host's actions arrive
      "lumeko://base/getDebug",             // LoadGame: the launch starts
      "CopyFromStreamingAssetsFolderTask",  // built-in modules copied out
      "当前子包资源目录：",                 // the sub-app loader
      "boot: GameEngine.Framework.LuaScripts.Init",
      "boot: GameEngine.Modules.Public.Init",
      "GameBase.Start",
      "DemoGarden.Start",
      kGameLoaded,
      "Bee.awake",  // the entry scene's scripted component, made from the scene document
      kEntryLoaded,
      "Initialization scene loaded successfully.",
      R"(["gameStatus","2"])",  // GameStart from the entry scene
      "Bee.start with 2 wings",
      "DemoGarden.Done",
      "lumeko://base/getBaseUrl",
      "lumeko://base/getRequest",
      "host<- SERVER_DATA_EXCHANGE_CALLBACK",
      R"(base/setSharedPreferences?{\"key\":\"LK_SUB_APP_PACKAGE_DATA\")",  // the stored list
      "DemoGarden: sub-package list fetched",
      "SubAppInfo - capture 1280x720",
      R"(["gameStatus","3"])",  // IntoGame: the entry scene closes
      "scene loaded: _ModuleSwitch",
      "unloaded DemoGarden: catalog and script root removed",
      "GameBase.Dispose",
      "GameBase.Start",
      "PlatformSystem.addAd",
      "host<- BANNER_SHOW_STATE 1",
      "scene loaded: River",
      "ON_ENTER_SUBMODULE DemoRiver",
      "scene loaded: _Interstitial",
      "lumeko://ad/showInterstitial",
      "scene loaded: Pond",
      "DemoRiver: Pond loaded",
      // The third sub-app is installed through the download manager and the host's downloads.
      "DemoRiver: sub-package list fetched",
      "DemoRiver: notification 1 DemoForest",
      "lumeko://download/startDownload?",
      "toast: Downloading, please wait.",
      "DemoRiver: voice Assets/GameEngine/Framework/Audio/Voice/downloading-en.mp3 playing: true",
      "DemoRiver: notification 2 DemoForest",
      "unzip file: ",
      "DemoRiver: notification 3 DemoForest success=true",
      "DemoRiver: switching to DemoForest",
      "DemoForest.Start",
      "scene loaded: Forest",
      "ON_ENTER_SUBMODULE DemoForest",
      "lumeko: ran",
  };
  long at = 0;
  for (const char* step : steps) {
    long found = Find(lines, step, at);
    ASSERT_GE(found, 0) << "missing after line " << at << ": " << step;
    at = found;
  }
  for (const char* once : {kGameLoaded, kEntryLoaded, "Bee.awake", "Bee.start", "DemoGarden.OnSceneLoaded",
                           "DemoRiver.OnSceneLoaded", "DemoForest.OnSceneLoaded", "lumeko://ad/showInterstitial",
                           R"(["gameStatus","2"])", "DemoRiver: notification 1", "DemoRiver: notification 3"})
    EXPECT_EQ(Count(lines, once), 1) << once;
  // One host download per entry: base, code and the current language.
  EXPECT_EQ(Count(lines, "lumeko://download/startDownload?"), 3);
  for (const char* entry : {"/DemoForest/base.zip", "/DemoForest/code.zip", "/DemoForest/en.zip"})
    EXPECT_EQ(Count(lines, std::string("startDownload?{\\\"url\\\":\\\"http://127.0.0.1:") +
                               std::to_string(server.Port()) + entry),
              1)
        << entry;
  for (const char* twice : {"scene loaded: _ModuleSwitch", "ON_ENTER_SUBMODULE"})
    EXPECT_EQ(Count(lines, twice), 2) << twice;
  // One Lua environment per launch: the start-up's and each switch's.
  for (const char* thrice :
       {"GameBase.Start", "boot: GameEngine.Framework.LuaScripts.Init", "boot: GameEngine.Modules.Public.Init"})
    EXPECT_EQ(Count(lines, thrice), 3) << thrice;
  // Built-in modules get no records; the downloaded one does.
  for (const auto& l : lines)
    if (l.find("child_package_list") != std::string::npos) {
      EXPECT_EQ(l.find("DemoGarden"), std::string::npos) << l;
      EXPECT_EQ(l.find("DemoRiver"), std::string::npos) << l;
    }
  // The installed module: done, with the server's three hashes, and the files of each archive.
  std::string version = ReadFileText(Data() / "Kv2App" / "DemoForest" / "app.version.json");
  EXPECT_NE(version.find("\"IsDownloadDone\":1"), std::string::npos) << version;
  for (const char* key : {"base", "code", "en"}) {
    auto sum = Lumeko::Tests::RunCommand("md5sum '" +
                                         (server.Root() / "DemoForest" / (std::string(key) + ".zip")).string() + "'");
    ASSERT_EQ(sum.exitCode, 0);
    EXPECT_NE(version.find(std::string("\"Key\":\"") + key + "\",\"FileHash\":\"" + sum.out.substr(0, 32) + "\""),
              std::string::npos)
        << key << " " << version;
  }
  EXPECT_EQ(version.find("\"FileHash\":\"\""), std::string::npos) << version;
  EXPECT_TRUE(fs::exists(Data() / "Kv2App" / "DemoForest" / "LuaScripts" / "App" / "Main.lua"));
  EXPECT_TRUE(fs::exists(Data() / "Kv2App" / "DemoForest" / "res" / "README.txt"));
  for (const auto& l : lines)  // nothing failed but the scene value that has no script binding yet
    if (l.starts_with("[Error]") || l.starts_with("[Exception]")) {
      EXPECT_NE(l.find("without bindings"), std::string::npos) << l;
    }
}

// Builds the demo's package server into `server` with tools/package_server.py's options.
void BuildPackageServer(const Lumeko::Tests::NginxServer& server, const std::string& options = "") {
  const fs::path src = std::getenv("LUMEKO_SOURCE_DIR");
  std::string build = "python3 '" + (src / "tools" / "package_server.py").string() + "' " + options + " '" +
                      (src / "Demo").string() + "' '" + server.Root().string() + "' '" + server.BaseUrl() + "'";
  ASSERT_EQ(std::system(build.c_str()), 0);
}

// Servers that lie about an archive or send one that climbs out: the run ends, nothing unverified is
// unpacked and nothing is written outside the module folder.
TEST_F(StartupTest, ADownloadedModuleIsCheckedAndStaysInItsFolder) {
  struct Case {
    const char* fault;
    const char* notification;
    bool installed;
  } cases[] = {
      {"tampered", "DemoRiver: notification 4 DemoForest", false},
      {"truncated", "DemoRiver: notification 4 DemoForest", false},
      {"climbing", "DemoRiver: notification 3 DemoForest success=true", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    SetUp();
    Lumeko::Tests::NginxServer server;
    BuildPackageServer(server, std::string("--fault ") + c.fault);
    auto lines = Run("--package-server '" + server.BaseUrl() + "'");
    EXPECT_EQ(exitCode_, 0);
    EXPECT_GE(Find(lines, c.notification), 0);
    EXPECT_EQ(Find(lines, "ON_ENTER_SUBMODULE DemoForest") >= 0, c.installed);
    const fs::path module = Data() / "Kv2App" / "DemoForest";
    std::string version = ReadFileText(module / "app.version.json");
    EXPECT_EQ(version.find("\"IsDownloadDone\":1") != std::string::npos, c.installed) << version;
    // base is the first entry: a lying one leaves none of its files and an empty hash.
    EXPECT_EQ(fs::exists(module / "catalog_ab.json"), c.installed);
    EXPECT_EQ(version.find(R"("Key":"base","FileHash":"")") != std::string::npos, !c.installed) << version;
    for (const fs::path& outside : {Data() / "Kv2App" / "x", Data() / "x", root_ / "x", fs::path("/x")})
      EXPECT_FALSE(fs::exists(outside)) << outside;
    EXPECT_FALSE(fs::is_symlink(module / "link"));
  }
}

// A run killed while the second entry downloads: the next run fetches neither the first entry nor the
// bytes already received, and ends with the same folder as a fresh install.
TEST_F(StartupTest, AKilledInstallResumesWhereItStopped) {
  Lumeko::Tests::NginxServer server("location /slow/ { rewrite ^/slow/(.*)$ /$1 break; limit_rate 200k; }\n");
  BuildPackageServer(server, "--slow slow --pad 1500000");
  Run("--frames 1");  // packs the package and copies the built-in modules out
  std::string cmd = std::string("'") + LUMEKO_PLAYER_EXE + "' --unpaced --package '" + (root_ / "base.apk").string() +
                    "' --data '" + Data().string() + "' --cache '" + Cache().string() + "' --package-server '" +
                    server.BaseUrl() + "' > '" + (root_ / "first.txt").string() + "' 2>&1 & pid=$!; " +
                    "for i in $(seq 600); do grep -q 'download/startDownload.*slow/DemoForest/code.zip' '" +
                    (root_ / "first.txt").string() +
                    "' && break; sleep 0.05; done; " +
                    // Killed once the code archive's bytes arrive, not after a fixed time: under load the
                    // request can start seconds after it is asked for.
                    "for i in $(seq 600); do [ -n \"$(find '" + (Data() / "host_downloads").string() +
                    "' -name '*.part' -size +64k 2>/dev/null)\" ] && break; sleep 0.05; done; kill -9 $pid; " +
                    "wait $pid; exit 0";
  ASSERT_EQ(Lumeko::Tests::RunCommand(cmd).exitCode, 0);
  // nginx logs the cut request once it sees the connection gone.
  std::string firstLog;
  for (int i = 0; i < 100; ++i) {
    firstLog = server.AccessLog();
    if (firstLog.find("GET /slow/DemoForest/code.zip") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(firstLog.find("GET /slow/DemoForest/code.zip"), std::string::npos) << firstLog;
  EXPECT_EQ(firstLog.find("GET /slow/DemoForest/en.zip"), std::string::npos) << "killed too late";
  const fs::path module = Data() / "Kv2App" / "DemoForest";
  EXPECT_EQ(ReadFileText(module / "app.version.json").find("\"IsDownloadDone\":1"), std::string::npos);

  auto lines = Run("--package-server '" + server.BaseUrl() + "'");
  ASSERT_EQ(exitCode_, 0);
  EXPECT_GE(Find(lines, "ON_ENTER_SUBMODULE DemoForest"), 0);
  std::string second = server.AccessLog().substr(firstLog.size());
  EXPECT_EQ(second.find("DemoForest/base.zip"), std::string::npos) << second;
  // The code archive: one request in the second run, from the byte the first stopped at.
  std::istringstream log(second);
  const long codeSize = static_cast<long>(fs::file_size(server.Root() / "DemoForest" / "code.zip"));
  int codeGets = 0;
  for (std::string l; std::getline(log, l);) {
    if (l.find("GET /slow/DemoForest/code.zip") == std::string::npos) continue;
    ++codeGets;
    std::istringstream f(l);
    long status = 0, bytes = 0;
    f >> status >> bytes;
    auto range = l.find("\"bytes=");
    ASSERT_NE(range, std::string::npos) << l;
    long from = std::stol(l.substr(range + 7));
    EXPECT_GT(from, 0) << l;
    EXPECT_EQ(status, 206) << l;
    EXPECT_EQ(bytes, codeSize - from) << l;
  }
  EXPECT_EQ(codeGets, 1) << second;

  // The same folder as a fresh install of the module.
  const fs::path fresh = root_ / "fresh";
  for (const char* key : {"base", "code", "en"})
    ASSERT_EQ(Lumeko::Tests::RunCommand("unzip -q -o '" +
                                        (server.Root() / "DemoForest" / (std::string(key) + ".zip")).string() +
                                        "' -d '" + fresh.string() + "'")
                  .exitCode,
              0);
  auto diff =
      Lumeko::Tests::RunCommand("diff -r -x app.version.json '" + fresh.string() + "' '" + module.string() + "'");
  EXPECT_EQ(diff.exitCode, 0) << diff.out;
}

TEST_F(StartupTest, TheEntrySceneShowsItsSoundsAndTheBeesSwitches) {
  auto lines = Run();
  ASSERT_EQ(exitCode_, 0);
  // Music, then each sound started by the finish callback of the one before; the bee's switches by layer,
  // the second from a clip event. Sound runs on SDL's dummy driver in real time.
  ASSERT_GE(InOrder(lines, {"Audio output: SDL2 driver dummy", "DemoGarden: music theme on group Music",
                            "DemoGarden: bee switches to fly", "DemoGarden: chime.wav finished",
                            "DemoGarden: buzz.mp3 finished after 2 plays", "DemoGarden: music stopped",
                            "DemoGarden.Done"}),
            0);
  long reached = Find(lines, "DemoGarden: bee_fly reached 0.5");
  ASSERT_GE(reached, Find(lines, "DemoGarden: bee switches to fly"));
  EXPECT_GT(Find(lines, "DemoGarden: bee switches to rest (bee_rest)"), reached);
  EXPECT_LT(reached, Find(lines, "DemoGarden.Done"));
  for (const char* once : {"chime.wav finished", "buzz.mp3 finished", "bee_fly reached"}) EXPECT_EQ(Count(lines, once), 1) << once;

  // Each entry scene saved a picture of the whole screen: the camera's background and a white title.
  struct Shot {
    const char* file;
    Engine::Color background;
  } shots[] = {{"Garden.png", {0.3f, 0.6f, 0.2f, 1}}, {"River.png", {0.2f, 0.45f, 0.8f, 1}}};
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.file);
    fs::path file = Data() / "screenshots" / shot.file;
    ASSERT_TRUE(fs::exists(file));
    auto png = Engine::Assets::Texture2D::FromPng(shot.file, ReadFileText(file));
    ASSERT_EQ(png->width(), 1280);
    ASSERT_EQ(png->height(), 720);
    Engine::Color corner = png->GetPixel(1270, 10);
    EXPECT_NEAR(corner.r, shot.background.r, 1.f / 255);
    EXPECT_NEAR(corner.g, shot.background.g, 1.f / 255);
    EXPECT_NEAR(corner.b, shot.background.b, 1.f / 255);
    int white = 0;
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x) white += png->GetPixel(x, y) == Engine::Color(1, 1, 1, 1);
    EXPECT_GT(white, 50) << "the title's text is drawn";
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
    WriteFile(Data() / "Kv2App" / id / "entries.json", "[]");
    WriteFile(Data() / "Kv2App" / id / "catalog_ab.json", "{}");
    WriteFile(Data() / "Kv2App" / id / "data.txt", "installed");
    WriteFile(Data() / "Kv2App" / id / "app.version.json",
              R"({"IsDownloadDone":1,"VersionCode":"1.0.0","KeyHashs":[{"Key":"base","FileHash":"a"}]})");
    WriteFile(Cache() / "app_temp" / id / "data.txt", "staged");
  }
  WriteFile(Cache() / "app_temp" / "Extra" / "app.version.json",
            R"({"IsDownloadDone":1,"VersionCode":"2.0.0","KeyHashs":[{"Key":"base","FileHash":"b"}]})");
  WriteFile(Cache() / "app_temp" / "Other" / "app.version.json",
            R"({"IsDownloadDone":0,"VersionCode":"2.0.0","KeyHashs":[{"Key":"base","FileHash":""}]})");
  auto lines = Run();
  ASSERT_EQ(exitCode_, 0);
  EXPECT_EQ(ReadFileText(Data() / "Kv2App" / "Extra" / "data.txt"), "staged");
  EXPECT_NE(ReadFileText(Data() / "Kv2App" / "Extra" / "app.version.json").find("2.0.0"), std::string::npos);
  EXPECT_FALSE(fs::exists(Cache() / "app_temp" / "Extra"));
  EXPECT_EQ(ReadFileText(Data() / "Kv2App" / "Other" / "data.txt"), "installed");
  EXPECT_NE(ReadFileText(Data() / "Kv2App" / "Other" / "app.version.json").find("1.0.0"), std::string::npos);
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
    bool launchFails = false;  // the launch ends with an error: the player exits non-zero with it
  } cases[] = {
      {"module list names a missing module",
       [](const fs::path& a) {
         WriteFile(
             a / "Kv2App/DemoGarden/entries.json",
             R"([{"label":"Garden","resKey":"Assets/DemoGarden/Garden.scene","options":{"Modules":["Nope","../Main"]}}])");
       },
       "cannot find file:", true, true},
      {"configured module does not exist",
       [](const fs::path& a) {
         WriteFile(a / "Kv2App/Config/application.android.properties.txt", "application.moduleName=Ghost\n");
       },
       "在子包目录下无法找到entries.json", true, false},
      {"entries not JSON", [](const fs::path& a) { WriteFile(a / "Kv2App/DemoGarden/entries.json", "[{"); },
       "无法读取子包目录下的entries.json", true, false},
      {"empty entries list", [](const fs::path& a) { WriteFile(a / "Kv2App/DemoGarden/entries.json", "[]"); },
       "子包没有入口", false, false, true},
      {"own catalog missing", [](const fs::path& a) { fs::remove(a / "Kv2App/DemoGarden/catalog_ab.json"); },
       "找到子包的catalog文件！子包寻址资源初始化失败！", false, false, true},
      {"version file not JSON",
       [](const fs::path& a) { WriteFile(a / "Kv2App/DemoGarden/app.version.json", "{\"VersionCode\":"); },
       "[Exception] 无法反序列化当前json字符串", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.change(Assets());
    auto lines = Run("--frames 60");
    EXPECT_EQ(exitCode_ != 0, c.launchFails);
    EXPECT_EQ(Find(lines, "lumeko: start-up failed: ") >= 0, c.launchFails);
    EXPECT_GE(Find(lines, c.logged), 0);
    EXPECT_EQ(Find(lines, kGameLoaded) >= 0, c.gameLoaded);
    EXPECT_EQ(Find(lines, kEntryLoaded) >= 0, c.entryLoaded);
    EXPECT_TRUE(fs::exists(Data() / "Kv2App" / "Common" / "entries.json"));  // nothing installed is lost
  }
}

TEST_F(StartupTest, StartUpStoppedByThePackageOrItsConfigurationExitsNonZeroWithTheError) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
    const char* error;  // in the player's closing line on standard error
  } cases[] = {
      {"entry names that differ only in case",
       [](const fs::path& a) {
         WriteFile(a / "Kv2App/Main/readme.txt", "a");
         WriteFile(a / "Kv2App/Main/README.txt", "b");
       },
       "Paths duplicate!"},
      {"configuration line without a value",
       [](const fs::path& a) { WriteFile(a / "Kv2App/Config/application.android.properties.txt", "application.logLevel=\n"); },
       "This line is not formatted correctly.line:application.logLevel="},
      {"configuration key given twice",
       [](const fs::path& a) {
         WriteFile(a / "Kv2App/Config/application.android.properties.txt", "application.logLevel=2\napplication.logLevel=3\n");
       },
       "This key already exists.line:application.logLevel=3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.change(Assets());
    auto lines = Run("--frames 600");
    EXPECT_NE(exitCode_, 0);
    long at = Find(lines, "lumeko: start-up failed: ");
    ASSERT_GE(at, 0);
    EXPECT_NE(lines[at].find(c.error), std::string::npos) << lines[at];
    EXPECT_LT(Find(lines, "lumeko: ran 600 frames"), 0);  // it stops instead of idling to the end
  }
}

TEST_F(StartupTest, TheWaterDemoRunsItsPhysics) {
  // The water demo as the configured sub-app: liquid, rigid bodies, a drain and a Lua contact handler.
  WriteFile(Assets() / "Kv2App/Config/application.android.properties.txt", "application.moduleName=DemoWater\n");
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

// After its physics the water demo changes to its Play screen and shows it off by script: a button of the
// list made from the template, the slider pushed past its end, a colour, a name, the list scrolled, a
// burst of sparks. The transcript has each step in order; the picture has each widget where it is.
TEST_F(StartupTest, TheWaterDemosPlayScreenRunsItsWidgetsVideoAndSparks) {
  WriteFile(Assets() / "Kv2App/Config/application.android.properties.txt", "application.moduleName=DemoWater\n");
  auto lines = Run("", "SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(exitCode_, 0);
  long at = InOrder(lines, {"DemoWater: Play loaded", "Play: button 3", "Play: volume 7", "Play: volume 10",
                            "Play: colour Green", "Play: name Mia Rose", "Play: sparks at 640,120",
                            "DemoWater: screenshot", "DemoWater.Done particles="});
  ASSERT_GE(at, 0);
  EXPECT_EQ(Count(lines, "Play.start"), 1);
  EXPECT_EQ(Count(lines, "Play: colour "), 1) << "only the toggle switched on reports";
  EXPECT_LT(Find(lines, "Play: video error"), 0);
  const std::string& done = lines[static_cast<std::size_t>(at)];
  EXPECT_NE(done.find("buttons=24 clicked=3 volume=10 colour=Green"), std::string::npos) << done;
  EXPECT_NE(done.find("video=true"), std::string::npos) << done;
  int sparks = 0;
  ASSERT_EQ(std::sscanf(done.c_str() + done.find("sparks="), "sparks=%d", &sparks), 1) << done;
  EXPECT_GT(sparks, 0) << done;
  EXPECT_LE(sparks, 40) << done;
  int frame = -1;
  ASSERT_EQ(std::sscanf(done.c_str() + done.find("frame="), "frame=%d", &frame), 1) << done;
  EXPECT_GE(frame, 5) << "the clip plays on: the burst waits for its fifth frame";
  for (const auto& l : lines)
    if (l.starts_with("[Error]") || l.starts_with("[Exception]")) {
      EXPECT_NE(l.find("without bindings"), std::string::npos) << l;
    }

  fs::path file = Data() / "screenshots" / "Play.png";
  ASSERT_TRUE(fs::exists(file));
  auto png = Engine::Assets::Texture2D::FromPng("Play.png", ReadFileText(file));
  ASSERT_EQ(png->width(), 1280);
  ASSERT_EQ(png->height(), 720);
  auto near = [](Engine::Color a, Engine::Color b) {
    return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
  };
  // Pixels of `colour` in a rectangle (x0, y0 from the lower-left, inclusive; x1, y1 exclusive).
  auto count = [&](int x0, int y0, int x1, int y1, Engine::Color colour) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += near(png->GetPixel(x, y), colour);
    return n;
  };
  const Engine::Color background(0.12f, 0.2f, 0.35f, 1), button(0.2f, 0.6f, 0.3f, 1), fill(1, 0.6f, 0, 1);
  EXPECT_TRUE(near(png->GetPixel(1270, 10), background));
  // The list (360x480 around 260,340): buttons inside it, none drawn outside its viewport, and the
  // template itself (in the middle of the screen) hidden.
  EXPECT_GT(count(80, 100, 440, 580, button), 5000);
  EXPECT_EQ(count(0, 580, 640, 720, button) + count(0, 0, 640, 100, button), 0) << "the viewport clips the list";
  EXPECT_EQ(count(560, 330, 720, 390, button), 0) << "the template is hidden";
  // The slider at its end: the fill spans the whole bar (740..1140 at 580).
  EXPECT_GT(count(745, 575, 755, 585, fill), 50);
  EXPECT_GT(count(1120, 575, 1130, 585, fill), 50);
  // The colour group: green's mark shown, red's hidden.
  EXPECT_GT(count(930, 470, 950, 490, Engine::Color(0, 1, 0, 1)), 300);
  EXPECT_EQ(count(800, 460, 840, 500, Engine::Color(1, 0, 0, 1)), 0);
  // The video's frame in its 320x180 rectangle around 940,190: the test pattern, not a blank.
  std::vector<std::uint32_t> colours;
  for (int y = 110; y < 270; y += 4)
    for (int x = 790; x < 1090; x += 4) {
      Engine::Color c = png->GetPixel(x, y);
      colours.push_back(static_cast<std::uint32_t>(c.r * 15) << 8 | static_cast<std::uint32_t>(c.g * 15) << 4 |
                        static_cast<std::uint32_t>(c.b * 15));
    }
  std::sort(colours.begin(), colours.end());
  EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 8) << "a frame of the clip is shown";
  // The sparks: warm pixels near their burst point, none far from it.
  auto warm = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Engine::Color c = png->GetPixel(x, y);
        n += c.r > 0.6f && c.b < 0.3f && c.r > c.g;
      }
    return n;
  };
  EXPECT_GT(warm(440, 0, 840, 320), 20);
  EXPECT_EQ(warm(0, 0, 60, 60) + warm(1220, 660, 1280, 720), 0);
}

// An X server of our own on a free display (Xvfb picks it), stopped by its process id.
class VirtualDisplay {
 public:
  VirtualDisplay(int width, int height, const fs::path& folder) {
    fs::path number = folder / "display";
    auto started = Lumeko::Tests::RunCommand("command -v Xvfb >/dev/null || exit 3; Xvfb -displayfd 3 -nolisten tcp -screen 0 " +
                                             std::to_string(width) + "x" + std::to_string(height) + "x24 3>'" +
                                             number.string() + "' >'" + (folder / "xvfb.log").string() +
                                             "' 2>&1 & echo $!");
    if (started.exitCode != 0) {
      reason_ = "Xvfb is not installed";
      return;
    }
    pid_ = std::atoi(started.out.c_str());
    for (int i = 0; i < 200 && name_.empty(); ++i) {
      std::string text = ReadFileText(number);
      if (!text.empty() && text.back() == '\n') name_ = ":" + text.substr(0, text.size() - 1);
      else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (name_.empty()) reason_ = "Xvfb did not start: " + ReadFileText(folder / "xvfb.log");
  }
  ~VirtualDisplay() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  const std::string& name() const { return name_; }
  const std::string& whyNot() const { return reason_; }

 private:
  int pid_ = 0;
  std::string name_, reason_;
};

// Grabs the display in the background once `shot` exists; the grab's file, which appears when it is done.
fs::path GrabWhenSaved(const VirtualDisplay& display, const fs::path& shot, const fs::path& folder) {
  fs::path grabFile = folder / "grab.xwd";
  fs::path grabber = folder / "grab.sh";
  WriteFile(grabber, "i=0\nwhile [ ! -f '" + shot.string() + "' ] && [ $i -lt 1200 ]; do i=$((i + 1)); sleep 0.05; done\n"
                     "xwd -root -silent -display " + display.name() + " -out '" + grabFile.string() + ".part' && mv '" +
                     grabFile.string() + ".part' '" + grabFile.string() + "'\n");
  EXPECT_EQ(std::system(("sh '" + grabber.string() + "' >/dev/null 2>&1 &").c_str()), 0);
  return grabFile;
}

// An xwd dump of a 24- or 32-bit true-colour screen as RGB rows, top first; empty when it is not one.
struct Grab {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::array<int, 3> At(int x, int yFromTop) const {
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(yFromTop) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};
Grab ReadXwd(const std::vector<unsigned char>& f) {
  Grab g;
  auto be32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(f[at]) << 24 | static_cast<std::uint32_t>(f[at + 1]) << 16 |
           static_cast<std::uint32_t>(f[at + 2]) << 8 | f[at + 3];
  };
  if (f.size() < 100) return g;
  std::uint32_t headerSize = be32(0), format = be32(8), width = be32(16), height = be32(20), byteOrder = be32(28),
                bitsPerPixel = be32(44), bytesPerLine = be32(48), masks[3] = {be32(56), be32(60), be32(64)},
                colours = be32(76);
  std::size_t data = static_cast<std::size_t>(headerSize) + static_cast<std::size_t>(colours) * 12;
  if (format != 2 || bitsPerPixel != 32 || width == 0 || width > 16384 || height == 0 || height > 16384 ||
      bytesPerLine < width * 4 || data + static_cast<std::size_t>(bytesPerLine) * height > f.size())
    return g;
  g.width = static_cast<int>(width);
  g.height = static_cast<int>(height);
  g.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = &f[data + static_cast<std::size_t>(y) * bytesPerLine + x * 4];
      std::uint32_t v = byteOrder == 0 ? (p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24) : be32(data + y * bytesPerLine + x * 4);
      for (int c = 0; c < 3; ++c) {
        std::uint32_t m = masks[c];
        int shift = 0;
        while (m && !(m & 1)) m >>= 1, ++shift;
        g.rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c] = static_cast<std::uint8_t>((v >> shift) & 0xFF);
      }
    }
  return g;
}

// `--window` as a new user runs it: with no display, one error line and the same run headless; under an
// X server, a window whose grab shows the headless picture of the entry scene (its background and the
// title's text where the picture has it).
TEST_F(StartupTest, TheWindowShowsWhatTheHeadlessRunDraws) {
  auto headless = Run("--window", "-u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(exitCode_, 0);
  long error = Find(headless, "lumeko: --window: ");
  ASSERT_GE(error, 0) << "no display: the error line";
  EXPECT_NE(headless[static_cast<std::size_t>(error)].find("; running headless"), std::string::npos);
  EXPECT_LT(Find(headless, "window open"), 0);
  EXPECT_GE(Find(headless, "DemoGarden.Done"), 0) << "the run went on headless";
  fs::path shot = Data() / "screenshots" / "Garden.png";
  ASSERT_TRUE(fs::exists(shot));
  auto png = Engine::Assets::Texture2D::FromPng("Garden.png", ReadFileText(shot));
  ASSERT_EQ(png->width(), 1280);
  ASSERT_EQ(png->height(), 720);

  VirtualDisplay display(1280, 720, root_);
  if (display.name().empty()) GTEST_SKIP() << display.whyNot();
  fs::remove(shot);
  // The grab is taken as soon as the entry scene has saved its own picture; the scene stays up for the
  // seconds its sounds last.
  fs::path grabFile = GrabWhenSaved(display, shot, root_);
  // Under the sanitizers, the window's run leaves leak reports to the system's GL driver and D-Bus client
  // that SDL opens for a window (a few allocations, their libraries already unloaded at exit, so they
  // cannot be suppressed by name); the headless runs keep leak checking on the player's own code.
  auto windowed = Run("--window", "DISPLAY=" + display.name() + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\"");
  ASSERT_EQ(exitCode_, 0);
  EXPECT_GE(Find(windowed, "lumeko: window open ("), 0);
  EXPECT_LT(Find(windowed, "running headless"), 0);
  for (int i = 0; i < 200 && !fs::exists(grabFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Grab grab = ReadXwd(Lumeko::Tests::ReadFile(grabFile));
  ASSERT_EQ(grab.width, 1280) << "an xwd grab of the display";
  ASSERT_EQ(grab.height, 720);

  Engine::Color corner = png->GetPixel(1270, 10);
  auto shown = grab.At(1270, 719 - 10);
  EXPECT_NEAR(shown[0], corner.r * 255, 2);
  EXPECT_NEAR(shown[1], corner.g * 255, 2);
  EXPECT_NEAR(shown[2], corner.b * 255, 2);
  // The title is white on the background and stays put; the floating label (white on a dark box)
  // follows its target, so only its box is looked for, anywhere. The window's renderer
  // may filter the text a pixel either way.
  auto dark = [](int r, int g, int b) { return r < 60 && g < 90 && b < 40; };
  auto darkAt = [&](int x, int y) {
    Engine::Color c = png->GetPixel(x, y);
    return dark(static_cast<int>(c.r * 255), static_cast<int>(c.g * 255), static_cast<int>(c.b * 255));
  };
  int title = 0, titleShown = 0, box = 0, boxShown = 0;
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      auto g = grab.At(x, 719 - y);
      boxShown += dark(g[0], g[1], g[2]);
      if (darkAt(x, y)) {
        ++box;
        continue;
      }
      if (png->GetPixel(x, y) != Engine::Color(1, 1, 1, 1)) continue;
      bool onBox = false;
      for (int dy = -8; dy <= 8 && !onBox; ++dy)
        for (int dx = -8; dx <= 8 && !onBox; ++dx) onBox = darkAt(std::clamp(x + dx, 0, 1279), std::clamp(y + dy, 0, 719));
      if (onBox) continue;
      ++title;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          auto p = grab.At(std::clamp(x + dx, 0, 1279), std::clamp(719 - y + dy, 0, 719));
          near = p[0] >= 230 && p[1] >= 230 && p[2] >= 230;
        }
      titleShown += near;
    }
  ASSERT_GT(title, 50) << "the headless picture has its title";
  EXPECT_GE(titleShown, title * 95 / 100) << "the window shows the title's text where the picture has it";
  ASSERT_GT(box, 500) << "the headless picture has its label";
  EXPECT_GE(boxShown, box * 9 / 10) << "the window shows the label's box (in the picture, partly under the sun)";
}

}  // namespace

namespace {

// An automation driver (tests/e2e/automation_client.py) started in the background against the agent port
// the data folder's settings name, a free one; its answers go to a file, read once it has finished.
class Driver {
 public:
  Driver(const fs::path& root, const fs::path& data, int seconds) : answers_(root / "answers.txt") {
    auto r = Lumeko::Tests::RunCommand(
        "python3 -c \"import socket; s=socket.socket(); s.bind(('127.0.0.1', 0)); print(s.getsockname()[1])\"");
    const std::string port = std::to_string(std::stoi(r.out));
    fs::create_directories(data);
    WriteFile(data / "devtools.properties", "devtools.agentPort=" + port + "\n");
    std::string cmd = "python3 '" + SourcePath("tests/e2e/automation_client.py").string() + "' " + port + " " +
                      std::to_string(seconds) + " > '" + answers_.string() + "' 2>&1 &";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string Answers() const {
    std::string text;
    for (int i = 0; i < 200; ++i) {
      text = ReadFileText(answers_);
      if (text.find("no agent") != std::string::npos || text.find("sent ") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return text;
  }

 private:
  fs::path answers_;
};

// A debug profile puts the console with the package page over every frame: its title bar where the
// release run shows the scene.
TEST_F(StartupTest, ADebugProfileShowsTheConsoleOverTheScene) {
  auto release = Run("", "SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(exitCode_, 0);
  fs::path shot = Data() / "screenshots" / "Garden.png";
  auto plain = Engine::Assets::Texture2D::FromPng("Garden.png", ReadFileText(shot));
  fs::remove(shot);
  WriteFile(root_ / "debug.json", R"({"isDebug": true})");
  auto debug = Run("--host-profile '" + (root_ / "debug.json").string() + "'", "SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(exitCode_, 0);
  EXPECT_LT(Find(debug, "no font file"), 0) << "the Chinese titles have their font";
  auto console = Engine::Assets::Texture2D::FromPng("Garden.png", ReadFileText(shot));
  // The title bar (ImGui's dark blue) 14 pixels from the top, from x 40 to 300; the scene there is green.
  int bar = 0, scene = 0;
  for (int x = 40; x < 300; ++x) {
    Engine::Color c = console->GetPixel(x, 719 - 14), p = plain->GetPixel(x, 719 - 14);
    bar += c.b > c.g && c.b > 0.3f;
    scene += p.g > p.b;
  }
  EXPECT_GT(bar, 200) << "the console's title bar";
  EXPECT_GT(scene, 200) << "the release run shows the scene there";
  // Far from the console both runs show the same scene.
  EXPECT_EQ(console->GetPixel(1270, 10), plain->GetPixel(1270, 10));
}

// `--window` under a debug profile shows the console in the window, as the headless picture has it.
TEST_F(StartupTest, TheWindowShowsTheConsoleOfADebugProfile) {
  VirtualDisplay display(1280, 720, root_);
  if (display.name().empty()) GTEST_SKIP() << display.whyNot();
  WriteFile(root_ / "debug.json", R"({"isDebug": true})");
  fs::path shot = Data() / "screenshots" / "Garden.png";
  fs::path grabFile = GrabWhenSaved(display, shot, root_);
  // Leak reports of the window's GL driver and D-Bus client are not the player's (see above).
  auto windowed = Run("--window --host-profile '" + (root_ / "debug.json").string() + "'",
                      "DISPLAY=" + display.name() + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\"");
  ASSERT_EQ(exitCode_, 0);
  ASSERT_GE(Find(windowed, "lumeko: window open ("), 0);
  for (int i = 0; i < 200 && !fs::exists(grabFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Grab grab = ReadXwd(Lumeko::Tests::ReadFile(grabFile));
  ASSERT_EQ(grab.width, 1280) << "an xwd grab of the display";
  int bar = 0;
  for (int x = 40; x < 300; ++x) {
    auto p = grab.At(x, 14);
    bar += p[2] > p[1] && p[2] > 76;
  }
  EXPECT_GT(bar, 200) << "the console's title bar in the window";
}

// The bridge end to end: a package with the marker starts the agent on the configured port, a driver's
// "SendCommand" reaches the demo's `lk.Cheat.onCommandReceived` once the game has started, and the
// hook's failure is logged as a script error while the agent goes on answering.
TEST_F(StartupTest, AnAutomationDriverReachesTheDemosCheatHook) {
  WriteFile(Assets() / "airtest.json", "{}");
  Driver driver(root_, Data(), 120);
  auto lines = Run("", "SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(exitCode_, 0);
  std::string replies = driver.Answers();
  ASSERT_NE(replies.find("sent "), std::string::npos) << replies;
  EXPECT_NE(replies.find(" true\n"), std::string::npos) << "the agent raised the commands: " << replies;
  long start = Find(lines, "GameBase.Start");
  long echo = Find(lines, "Cheat: cheat echo ");
  ASSERT_GE(start, 0);
  ASSERT_GE(echo, 0) << "the hook logged a command";
  EXPECT_LT(start, echo) << "nothing reaches the hook before the game starts";
  long failed = Find(lines, "LUA: ");
  ASSERT_GE(failed, 0) << "the hook's failure is logged";
  EXPECT_NE(lines[static_cast<std::size_t>(failed)].find("no cheat named boom"), std::string::npos);
  EXPECT_GE(Find(lines, "Cheat: cheat echo ", failed), 0) << "later commands still arrive";
}

// Without the marker nothing listens: the demo's own runs never open the agent's port.
TEST_F(StartupTest, WithoutTheMarkerNoAgentListens) {
  Driver driver(root_, Data(), 3);
  auto lines = Run("", "SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(exitCode_, 0);
  EXPECT_LT(Find(lines, "Cheat: "), 0);
  std::string replies = driver.Answers();
  EXPECT_EQ(replies, "no agent\n");
}

}  // namespace
