// Built-in modules copied out of a real package archive, staged updates applied from "app_temp", and the
// store manager's answers, on real files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "GameEngine/Framework/Packages/App/SubAppSystem/BuildInModulesCtrl.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppManager.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/CacheModulesCtrl.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "Platform/Async/MainLoop.h"
#include "Platform/Core/Application.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Log/Debug.h"
#include "tests/GameEngine/Framework/Packages/App/Info/PackageFixture.h"

namespace fs = std::filesystem;
using namespace Lumeko::App;
using Lumeko::SubAppSys::SubAppManageUtil;

namespace {

// Runs the module store on real files: built-in modules copied out of a package archive, staged
// updates applied from the cache, and BundleSubAppManager's answers about both. Open builds an
// archive and points the application paths at its temporary tree; a controller's Initialize then
// does the work, and the test inspects the files left behind. Installed modules sit under Kv2App
// in the persistent folder, staged ones under app_temp in the cache folder. The controllers hold
// static state, so TearDown resets them before the archive goes away.
const char* kConfig = "Kv2App/Config/application.properties.txt";

// A missing file reads as an empty string, so a comparison with expected text fails without an
// exception.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// Creates missing parent folders and replaces existing content. The stream is a temporary, so the
// file is closed before the function returns.
void Write(const fs::path& p, const std::string& s) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << s;
}

// The archive's "Common": revision r2, two language folders ("res" and "res#lang_zh/zh").
PackageFixture::Files CommonPackage(const std::string& extraConfig = "") {
  // Extra configuration is appended as further lines. Main's version 1.2.0 matters later, when it
  // is compared with the lowest main version that an installed module asks for.
  return {{kConfig, "application.moduleName=Demo\n" + extraConfig},
          {"Kv2App/Common/entries.json", R"([{"label":"c","resKey":"c","options":{}}])"},
          {"Kv2App/Common/catalog_ab.json", "{}"},
          {"Kv2App/Common/app.version.json", R"({"VersionCode":"1.0.0","Revision":"r2"})"},
          {"Kv2App/Common/res/a.png", "archive-a"},
          {"Kv2App/Common/res#lang_zh/zh/b.png", "archive-b"},
          {"Kv2App/Common/LuaScripts/LICENSE", "no dot"},
          {"Kv2App/Main/entries.json", "[]"},
          {"Kv2App/Main/catalog_ab.json", "{}"},
          {"Kv2App/Main/app.version.json", R"({"VersionCode":"1.2.0"})"}};
}

class ModuleStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Many cases provoke warnings on purpose, so log output is dropped.
    Engine::Debug::SetSink([](const Engine::LogEntry&) {});
  }
  void Open(const PackageFixture::Files& files) {
    // Assigning straight over the old fixture would build the new one first, and the old
    // destructor would then reset the reader that had just been initialised.
    package_.reset();  // its teardown resets the package reader
    package_ = std::make_unique<PackageFixture>(files);
    data_ = Engine::Application::persistentDataPath();
    // The cache is a sibling of the data folder inside the fixture's temporary tree, so every Open
    // starts with nothing staged.
    cache_ = fs::path(data_).parent_path() / "cache";
    Engine::Application::SetTemporaryCachePath(cache_.string());
    CacheModulesCtrl::ResetForTests();
  }
  // The controllers are reset while the package still exists, and the fixture goes after them.
  void TearDown() override {
    BuildInModulesCtrl::ResetForTests();
    CacheModulesCtrl::ResetForTests();
    package_.reset();
    Engine::Debug::SetSink(nullptr);
  }
  fs::path Common() const { return fs::path(data_) / "Kv2App" / "Common"; }
  std::unique_ptr<PackageFixture> package_;
  std::string data_;
  fs::path cache_;
};

TEST_F(ModuleStoreTest, RegistrationOrderAndConfiguredModules) {
  Open({{kConfig, "BUILD_IN_MODULE=[\"DemoA\",\"\",\"Common\",\"../x\"]\nisCopyBuildInModule=false\n"}});
  BuildInModulesCtrl::Initialize();
  std::vector<std::string> ids, folders;
  for (const auto& m : BuildInModulesCtrl::Modules()) ids.push_back(m->SubappID), folders.push_back(m->FolderName);
  // Three fixed modules come first, then the configured ones in their order. The empty id and
  // "../x" are dropped, but the second "Common" stays in the list.
  EXPECT_EQ(ids, (std::vector<std::string>{"Main", "Framework", "Common", "DemoA", "Common"}));
  EXPECT_EQ(folders[1], "Kv2Framework/Framework");
  EXPECT_EQ(folders[3], "Kv2App/DemoA");
  EXPECT_TRUE(BuildInModulesCtrl::GetBuildInModule("Common")->IsLaunchCopy);   // the fixed registration
  // isCopyBuildInModule=false applies to the configured DemoA, while the fixed "Common", which the
  // lookup by id returns, is still copied at launch.
  EXPECT_FALSE(BuildInModulesCtrl::Modules()[3]->IsLaunchCopy);
  // Launch-copy modules absent from the archive: nothing copied, used from the persistent folder.
  EXPECT_FALSE(BuildInModulesCtrl::GetBuildInModule("Main")->UseStreamingAssetsPath);
  // A module that is not copied at launch is read from the package itself.
  EXPECT_TRUE(BuildInModulesCtrl::GetBuildInModule("DemoA")->UseStreamingAssetsPath);
}

TEST_F(ModuleStoreTest, CopyOutWritesEveryFileAndSwitchesToThePersistentCopy) {
  Open(CommonPackage());
  // The old content is longer than "archive-a", so a write that did not truncate would leave a
  // visible tail.
  Write(Common() / "res" / "a.png", "a much longer old file");
  // This file is not in the archive, so it shows that the copy-out merges into the folder and does
  // not clear it first.
  Write(Common() / "installed-only.bin", "kept");
  BuildInModulesCtrl::Initialize();
  auto common = BuildInModulesCtrl::GetBuildInModule("Common");
  EXPECT_FALSE(common->UseStreamingAssetsPath);
  EXPECT_EQ(common->ResourceRoot(), (fs::path(data_) / "Kv2App/Common").string());
  EXPECT_EQ(Read(Common() / "res" / "a.png"), "archive-a");  // truncated, no tail
  EXPECT_EQ(Read(Common() / "res#lang_zh" / "zh" / "b.png"), "archive-b");
  EXPECT_EQ(Read(Common() / "LuaScripts" / "LICENSE"), "no dot");
  EXPECT_EQ(Read(Common() / "installed-only.bin"), "kept");
  EXPECT_EQ(common->Version().Revision, "r2");
  // A finished copy must leave no file under a temporary name anywhere in the module.
  for (const auto& e : fs::recursive_directory_iterator(Common()))
    EXPECT_FALSE(Engine::Files::IsTemporaryName(e.path().filename().string())) << e.path();
}

// An archive entry whose name a lookup refuses is left out of the index (with a warning), so it
// cannot stop the copy-out of its module on every start.
TEST_F(ModuleStoreTest, AnEntryNameTheReaderRefusesDoesNotStopTheCopyOut) {
  auto files = CommonPackage();
  files["Kv2App/Common/res/bad:name.png"] = "refused";
  // The hex escape ends at the dot, so the name contains one control byte.
  files["Kv2App/Common/res/ctrl\x01.png"] = "refused";
  Open(files);
  BuildInModulesCtrl::Initialize();
  EXPECT_FALSE(BuildInModulesCtrl::GetBuildInModule("Common")->UseStreamingAssetsPath);
  EXPECT_EQ(Read(Common() / "res" / "a.png"), "archive-a");
  EXPECT_FALSE(fs::exists(Common() / "res" / "bad:name.png"));
  // The refused entries must not count as missing from the copy, or the module would be copied
  // again at each start.
  EXPECT_TRUE(BuildInModulesCtrl::GetBuildInModule("Common")->CheckPer2SteamVersion(true, true));
}

// A copy-out killed at any instant: the next start finds the copy not current, copies again, and
// leaves no temporary of the dead copy in the module folder.
TEST_F(ModuleStoreTest, KilledCopyOutsAreRedoneAndLeaveNoTemporaries) {
  auto files = CommonPackage();
  // Six files of 300000 bytes make the copy long enough to be killed during a write. Each is
  // filled with its own letter, a to f, so short or mixed content would show.
  for (int i = 0; i < 6; ++i) files["Kv2App/Common/res/big" + std::to_string(i) + ".bin"] = std::string(300000, 'a' + i);
  Open(files);
  // Done in the parent before forking, so each child inherits the initialised state.
  SubAppManageUtil::CheckInit();
  BuildInModule m;
  m.SubappID = "Common";
  m.FolderName = "Kv2App/Common";
  std::set<std::string> expected, seen;
  // Paths are kept relative to the module folder, so they compare directly with what is found on
  // disk.
  for (const auto& [path, content] : files)
    if (path.starts_with("Kv2App/Common/")) expected.insert(path.substr(std::string("Kv2App/Common/").size()));
  // Collects the files on disk that the archive does not contain; in this test those can only be
  // leftovers of a killed copy.
  auto strays = [&] {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(Common()))
      if (e.is_regular_file() && !expected.count(fs::relative(e.path(), Common()).generic_string()))
        out.insert(fs::relative(e.path(), Common()).generic_string());
    return out;
  };
  // The delay before the kill cycles through 3, 5, 7, 9 and 11 milliseconds, so the kills land at
  // different points of the copy.
  for (int round = 0; round < 12; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child repeats the copy until it is killed, so it is still busy even if one pass ends
      // before the delay, and it never goes on into the parent's part of the test.
      for (;;) m.TryCopyFromStreamingAssetsFolderTask();
    }
    ::usleep(3000 + 2000 * (round % 5));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    for (const auto& stray : strays()) seen.insert(stray);
  }
  // Without at least one leftover seen, the clean-up check further down would pass without testing
  // anything.
  EXPECT_FALSE(seen.empty()) << "no kill landed during a write";
  pid_t next = ::fork();  // the next start, a process of its own
  ASSERT_GE(next, 0);
  if (next == 0) {
    BuildInModulesCtrl::Initialize();
    // Ends the child here without exit handlers, so it does not go on to run the rest of the test.
    // Status 0 means the persistent copy is in use.
    std::_Exit(BuildInModulesCtrl::GetBuildInModule("Common")->UseStreamingAssetsPath ? 1 : 0);
  }
  int status = 0;
  ::waitpid(next, &status, 0);
  // Death by a signal has to fail as well, so the exit kind is checked before the code.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The temporaries of the dead processes must be gone, not merely ignored.
  EXPECT_EQ(strays(), std::set<std::string>{});
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Read(Common() / "res" / ("big" + std::to_string(i) + ".bin")), std::string(300000, 'a' + i));
  EXPECT_EQ(SubAppManageUtil::LoadSubAppVersionInfo(Common().string(), false).Revision, "r2");
}

TEST_F(ModuleStoreTest, FreshnessDecidesWhetherToCopyAgain) {
  struct Case {
    const char* name;
    // Receives the installed module folder and changes it after a complete copy.
    std::function<void(const fs::path&)> damage;
    // Freshness is not a matter of the higher version: the "other revision" case holds 9.0.0
    // against the archive's 1.0.0 and is still copied over, because r1 differs from r2.
    bool copiedAgain;
  } cases[] = {
      {"current copy", [](const fs::path&) {}, false},
      {"other revision", [](const fs::path& p) { Write(p / "app.version.json", R"({"VersionCode":"9.0.0","Revision":"r1"})"); }, true},
      {"fewer language folders", [](const fs::path& p) { fs::remove_all(p / "res#lang_zh"); }, true},
      {"copy stopped before the version file", [](const fs::path& p) { fs::remove(p / "app.version.json"); }, true},
      {"copy stopped before the entries", [](const fs::path& p) { fs::remove(p / "entries.json"); }, true},
      {"version file not JSON", [](const fs::path& p) { Write(p / "app.version.json", "{\"VersionCode\":"); }, true},
      {"version not dotted", [](const fs::path& p) { Write(p / "app.version.json", R"({"VersionCode":"x","Revision":"r2"})"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(CommonPackage());
    BuildInModulesCtrl::Initialize();
    c.damage(Common());
    // Written after the damage, so the file tells the outcome: a new copy restores "archive-a",
    // while a copy judged current leaves the marker.
    Write(Common() / "res" / "a.png", "marker");
    // Plays the part of the next launch on the same folders.
    BuildInModulesCtrl::Initialize();
    EXPECT_EQ(Read(Common() / "res" / "a.png"), c.copiedAgain ? "archive-a" : "marker");
    EXPECT_FALSE(BuildInModulesCtrl::GetBuildInModule("Common")->UseStreamingAssetsPath);
    EXPECT_TRUE(SubAppManageUtil::IsValid(Common().string(), false));
  }
}

TEST_F(ModuleStoreTest, LanguageFolderCountSkipsTheChineseParent) {
  Open(CommonPackage());
  BuildInModulesCtrl::Initialize();
  auto common = BuildInModulesCtrl::GetBuildInModule("Common");
  // Below P: "res", "res#lang_zh/zh" count; "res#lang_zh" does not; "LuaScripts" does not.
  EXPECT_TRUE(common->CheckPer2SteamVersion(true, true));
  // Leaves one counted folder, "res", against two in the archive, so the copy is no longer
  // current.
  fs::remove_all(Common() / "res#lang_zh" / "zh");
  EXPECT_FALSE(common->CheckPer2SteamVersion(true, true));
  // With the second argument false the folder count is left out, and the equal revision is enough.
  EXPECT_TRUE(common->CheckPer2SteamVersion(true, false));
  // Brings the count back to two. Only the number is compared, so English in place of Chinese
  // still passes.
  fs::create_directories(Common() / "res#lang_en");
  EXPECT_TRUE(common->CheckPer2SteamVersion(true, true));
  // Without the revision, a lower version is not current.
  Write(Common() / "app.version.json", R"({"VersionCode":"0.9.9","Revision":"r2"})");
  EXPECT_FALSE(common->CheckPer2SteamVersion(false, true));
  // With the revision compared, r2 equals r2 and the lower version 0.9.9 does not matter.
  EXPECT_TRUE(common->CheckPer2SteamVersion(true, true));
}

TEST_F(ModuleStoreTest, AsyncCopyOnAWorker) {
  Open(CommonPackage());
  SubAppManageUtil::CheckInit();
  BuildInModule m;
  m.SubappID = "Common";
  m.FolderName = "Kv2App/Common";
  // The test thread acts as the main loop, and the wait below drains it so that work posted back
  // to this thread can run.
  Engine::Async::MainLoop::Instance().BindToCurrentThread();
  auto t = m.CheckCopyFromStreamingAssetsAsync(false, true);
  while (!t.IsDone()) Engine::Async::MainLoop::Instance().Drain();
  // False does not mean failure here: the next check finds the archive's file in the persistent
  // folder.
  EXPECT_FALSE(t.Result());
  EXPECT_EQ(Read(Common() / "res" / "a.png"), "archive-a");
}

// Installed module "Extra" (not built in) with hashes base/en and a file the update does not touch.
void InstallExtra(const fs::path& data) {
  fs::path p = data / "Kv2App" / "Extra";
  Write(p / "entries.json", "[]");
  Write(p / "catalog_ab.json", "{}");
  Write(p / "old.txt", "old");
  Write(p / "keep.txt", "keep");
  Write(p / "app.version.json",
        R"({"IsDownloadDone":1,"VersionCode":"1.0.0","LowestMainVersion":"1.0","DimensionID":"1","Revision":"r1",)"
        R"("KeyHashs":[{"Key":"base","FileHash":"b1"},{"Key":"en","FileHash":"e1"}]})");
}

TEST_F(ModuleStoreTest, StagedUpdatesApplyOnlyWhenComplete) {
  struct Case {
    const char* name;
    // A null pointer means that no record file is written at all.
    const char* record;
    bool applied;
  } cases[] = {
      {"complete", R"({"IsDownloadDone":1,"VersionCode":"2.0.0","Revision":"r2","KeyHashs":[{"Key":"base","FileHash":"b2"},{"Key":"zh","FileHash":"z2"}]})", true},
      {"download under way", R"({"IsDownloadDone":0,"VersionCode":"2.0.0","KeyHashs":[{"Key":"base","FileHash":""}]})", false},
      {"no hashes", R"({"IsDownloadDone":1,"VersionCode":"2.0.0","KeyHashs":[]})", false},
      {"hashes missing", R"({"IsDownloadDone":1,"VersionCode":"2.0.0"})", false},
      {"record not JSON", R"({"IsDownloadDone":)", false},
      {"no record", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new temporary tree, so an update applied in one cannot affect the next.
    Open({{kConfig, ""}});
    SubAppManageUtil::CheckInit();
    InstallExtra(data_);
    fs::path staged = cache_ / "app_temp" / "Extra";
    // One staged file replaces an installed one, and another needs a subfolder that the module
    // does not have yet.
    Write(staged / "old.txt", "new");
    Write(staged / "sub" / "added", "added");
    Write(staged / "sub" / "added.lktmp-999999999-1", "the unfinished file of a killed writer");
    if (c.record) Write(staged / "app.version.json", c.record);
    CacheModulesCtrl::Initialize();  // the launch pass: registered or not
    fs::path p = fs::path(data_) / "Kv2App" / "Extra";
    EXPECT_EQ(Read(p / "old.txt"), c.applied ? "new" : "old");
    // Applying an update consumes the staged folder; an incomplete one stays where it is.
    EXPECT_EQ(fs::exists(staged), !c.applied);
    // The update is laid over the module, so files it does not mention survive in both outcomes.
    EXPECT_EQ(Read(p / "keep.txt"), "keep");
    auto record = SubAppManageUtil::ReadData(p.string());
    ASSERT_TRUE(record);
    // The leftover temporary must not enter the module even when the rest of the update is
    // applied.
    EXPECT_FALSE(fs::exists(p / "sub" / "added.lktmp-999999999-1"));
    if (c.applied) {
      EXPECT_EQ(Read(p / "sub" / "added"), "added");
      EXPECT_EQ(record->VersionCode, "2.0.0");
      EXPECT_EQ(record->Revision, "r2");
      EXPECT_EQ(record->LowestMainVersion, "1.0");  // the installed record's
      EXPECT_EQ(record->DimensionID, "1");
      // Hashes merge by key: base goes from b1 to b2, en keeps e1 because the update does not
      // mention it, and zh is added as z2.
      EXPECT_EQ(record->GetMD5("base"), "b2");
      EXPECT_EQ(record->GetMD5("en"), "e1");
      EXPECT_EQ(record->GetMD5("zh"), "z2");
    } else {
      EXPECT_EQ(record->VersionCode, "1.0.0");
    }
  }
}

TEST_F(ModuleStoreTest, RegisteredStagedModulesAndTheMergedRecord) {
  Open({{kConfig, ""}});
  SubAppManageUtil::CheckInit();
  InstallExtra(data_);
  CacheModulesCtrl::AddCacheModules({"Extra", "Extra", "../up", ""});
  // The duplicate, the path that climbs out and the empty id are all dropped, which leaves a
  // single module.
  ASSERT_EQ(CacheModulesCtrl::CacheModules().size(), 1u);
  auto m = CacheModulesCtrl::GetCacheModule("Extra");
  EXPECT_EQ(m->GetMergeBundlesSubAppDat().GetMD5("base"), "b1");  // nothing staged
  Write(cache_ / "app_temp" / "Extra" / "app.version.json", R"({"IsDownloadDone":0,"KeyHashs":[{"Key":"base","FileHash":""}]})");
  auto merged = m->GetMergeBundlesSubAppDat();
  // The staged empty hash wins over the installed b1, but the version and the done flag stay those
  // of the installed record, so the staged 0 does not show through.
  EXPECT_EQ(merged.GetMD5("base"), "");
  EXPECT_EQ(merged.VersionCode, "1.0.0");
  EXPECT_EQ(merged.IsDownloadDone, 1);
  BundleSubAppManager manager;
  EXPECT_FALSE(manager.CheckMD5("Extra", false));  // the staged "base" is still being downloaded
  CacheModulesCtrl::CheckCopyFromCacheAssetsAsync().Result();
  // Its download is not done, so the copy pass leaves the staged folder alone.
  EXPECT_TRUE(fs::exists(cache_ / "app_temp" / "Extra"));
  // An id that was never registered is ignored.
  CacheModulesCtrl::RemoveCacheModules({"Extra", "other"});
  EXPECT_TRUE(CacheModulesCtrl::CacheModules().empty());
  // The staged record is still on disk, but once the module is unregistered the check passes on
  // the installed hashes.
  EXPECT_TRUE(manager.CheckMD5("Extra", false));
}

TEST_F(ModuleStoreTest, ManagerAnswersAndUnsafeIds) {
  Open(CommonPackage());
  BuildInModulesCtrl::Initialize();
  // Installed after Initialize and absent from the configuration, so the manager has to answer for
  // a module that is not built in.
  InstallExtra(data_);
  BundleSubAppManager manager;
  EXPECT_EQ(*manager.GetSubAppResourceRoot("Extra"), (fs::path(data_) / "Kv2App" / "Extra").string());
  EXPECT_EQ(*manager.GetSubAppResourceRoot("Common"), Common().string());
  EXPECT_TRUE(manager.IsInstalled("Extra"));
  EXPECT_FALSE(manager.IsInstalled("Nothing"));
  EXPECT_TRUE(manager.IsBuildInModule("Main"));
  EXPECT_EQ(manager.LoadVsersion("Extra"), "1.0.0");
  EXPECT_EQ(manager.LoadVsersion("Common"), "1.0.0");
  // A module with no record reads as the lowest version and raises no error.
  EXPECT_EQ(manager.LoadVsersion("Nothing"), "0.0.0");
  EXPECT_FALSE(manager.NeedsUpdate("Extra").Result());  // "Main" 1.2.0 is not below 1.0
  EXPECT_TRUE(manager.CheckMD5("Extra", false));
  fs::remove(fs::path(data_) / "Kv2App" / "Extra" / "app.version.json");
  EXPECT_FALSE(manager.CheckMD5("Extra", false));  // files present, no record
  // Being installed does not depend on the version record, but without it the hash check fails and
  // an update is needed.
  EXPECT_TRUE(manager.IsInstalled("Extra"));
  EXPECT_TRUE(manager.NeedsUpdate("Extra").Result());

  // A sibling that a crafted id would reach.
  Write(fs::path(data_) / "victim" / "entries.json", "[]");
  Write(fs::path(data_) / "victim" / "catalog_ab.json", "{}");
  Write(cache_ / "victim" / "x", "x");
  // The explicit length 3 keeps the zero byte inside the last id; built from the plain literal it
  // would be just "a".
  for (const std::string& id : std::vector<std::string>{"../victim", "..", ".", "", "a/b", "a\\b", std::string("a\0b", 3)}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(manager.GetSubAppResourceRoot(id));
    EXPECT_FALSE(manager.IsInstalled(id));
    // Both deletions must do nothing for such ids, which the surviving files confirm after the
    // loop.
    manager.Delete(id);
    manager.DeleteTemp(id);
  }
  EXPECT_TRUE(fs::exists(fs::path(data_) / "victim" / "entries.json"));
  EXPECT_TRUE(fs::exists(cache_ / "victim" / "x"));
  // The download folder is separate from app_temp, and DeleteTemp has to clear it as well.
  fs::create_directories(cache_ / "dl_temp" / "Extra");
  manager.DeleteTemp("Extra");
  EXPECT_FALSE(fs::exists(cache_ / "dl_temp" / "Extra"));
  manager.Delete("Extra");
  EXPECT_FALSE(fs::exists(fs::path(data_) / "Kv2App" / "Extra"));
}

}  // namespace
