// The package page against a real FTP server (pyftpdlib) and real archives (python3's zipfile): the
// refresh, the install sequence and its titles, the unpack rules, and failures that keep the module.
#include "GameEngine/Modules/Internal/Debug/PackageManager/DebugConsoleOptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"
#include "GameEngine/Modules/Internal/Debug/Settings/DevToolsSettings.h"
#include "Platform/Async/MainLoop.h"
#include "Platform/DebugConsole/OptionsRegistry.h"
#include "tests/GameEngine/Framework/Packages/App/Info/PackageFixture.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Frames/EngineFixture.h"
#include "tests/Support/ScriptPeer/ScriptPeer.h"
#include "tests/Support/SubApp/FakeSubAppManager.h"

namespace {

namespace fs = std::filesystem;
using Engine::DebugConsole::OptionDefinition;
using Engine::DebugConsole::OptionsRegistry;
using Lumeko::Modules::Debug::DebugConsoleOptions;
using Lumeko::Tests::FtpPeer;
using Lumeko::Tests::TempDir;

// Names and contents of an archive; a name ending in "/" is a folder entry.
using Entries = std::vector<std::pair<std::string, std::string>>;

// The entries reach the script in the order given, as pairs of quoted arguments after the output
// path. The order matters to tests that count entries or need one written before another. Names
// and contents stand between single quotes in a shell command, so neither may contain a single
// quote. The assertion ends this helper alone: a failed build marks the test as failed, but its
// body goes on.
void MakeZip(const fs::path& out, const Entries& entries) {
  // The output sits in a folder of its own per package, which does not exist yet when a package is
  // first offered.
  fs::create_directories(out.parent_path());
  std::string cmd = "python3 " + Lumeko::Tests::SourcePath("tests/GameEngine/Modules/Internal/Debug/PackageManager/make_zip.py").string() +
                    " '" + out.string() + "'";
  for (const auto& [name, content] : entries) cmd += " '" + name + "' '" + content + "'";
  ASSERT_EQ(Lumeko::Tests::RunCommand(cmd).exitCode, 0) << cmd;
}

// Puts both ends of an install in one temporary folder: "server" is what the FTP peer serves and
// "store" is where modules are installed. Tests can therefore check the result of a button press
// on disk, in the button's title and in the log.
class PackagePageTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The registry and the current page are shared by the whole process, so both are emptied
    // before OnStartup registers a page for this test.
    OptionsRegistry::Instance().Clear();
    DebugConsoleOptions::Current.reset();
    // The project name given here becomes the first folder of the download path: "demo" leads to
    // demo/android/game/game.zip under the server root, which is why server_ below ends in
    // demo/android.
    package_ = std::make_unique<::PackageFixture>(
        ::PackageFixture::Files{{"Kv2App/Config/application.properties.txt", "application.project_name=demo\n"}});
    store_->root = (dir_.Path() / "store").string();
    Lumeko::App::SubAppSystem::Configure([this](Lumeko::App::SubAppSystem::IOCShell& s) { s.subAppManager = store_; });
    server_ = dir_.Path() / "server" / "demo" / "android";
    fs::create_directories(server_);
    DebugConsoleOptions::OnStartup();
    // A second owner of the page: tests call its methods directly, and it outlives the reset of
    // Current in TearDown until the fixture itself goes.
    page_ = DebugConsoleOptions::Current;
  }
  void TearDown() override {
    OptionsRegistry::Instance().Clear();
    DebugConsoleOptions::Current.reset();
    Lumeko::Modules::Debug::DevToolsSettings::ResetForTests();
    Lumeko::App::SubAppSystem::ResetForTests();
    // A plain static that the toggle test switches, so it is put back by hand to keep one test's
    // choice from reaching the next.
    Lumeko::App::SubAppSystem::ignoreCheckMD5 = false;
    package_.reset();
    EngineFixture::TearDown();
  }

  void UseServer(const std::string& root) {
    Lumeko::Modules::Debug::DevToolsSettingsValues s;
    s.packageServerRoot = root;
    Lumeko::Modules::Debug::DevToolsSettings::Set(s);
  }
  // Offers the package `id` with these entries on the server.
  void Offer(const std::string& id, const Entries& entries) { MakeZip(server_ / id / (id + ".zip"), entries); }

  // Reads the titles from the registry, not from the page's own list, so it sees what the console
  // would show.
  std::vector<std::string> PackageTitles() {
    std::vector<std::string> out;
    for (const auto& o : OptionsRegistry::Instance().OptionsIn("子包管理")) out.push_back(o->Control()->Title());
    return out;
  }
  // Finds a button by the start of its title, because the id stays in front while the rest changes
  // from "game 未下载" through "game下载 0%" to "game已安装". The first match wins, so no id in a test may
  // be the beginning of another one listed before it. Null when nothing matches.
  std::shared_ptr<OptionDefinition> Button(const std::string& id) {
    for (const auto& o : page_->_tempOptions)
      if (o->Control()->Title().rfind(id, 0) == 0) return o;
    return nullptr;
  }
  // Presses `id`'s button and turns the main loop until its title stops at `final` (or 60 s pass),
  // recording every distinct title on the way.
  std::vector<std::string> Install(const std::string& id, const std::string& final) {
    auto button = Button(id);
    EXPECT_NE(button, nullptr) << id;
    if (!button) return {};
    button->Control()->Press();
    return Follow(button, final);
  }
  // Watches an install that has already been started; Install is this plus the press. The title
  // held on entry is recorded first, and if it already equals `final` the loop does not run.
  // Titles are sampled once per Drain, so several changes within one turn show as the last of
  // them.
  std::vector<std::string> Follow(const std::shared_ptr<OptionDefinition>& button, const std::string& final) {
    std::vector<std::string> titles{button->Control()->Title()};
    // Running out of time is not reported here. The caller notices it because the last recorded
    // title differs from the one it expected.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (titles.back() != final && std::chrono::steady_clock::now() < until) {
      Engine::Async::MainLoop::Instance().Drain();
      if (button->Control()->Title() != titles.back()) titles.push_back(button->Control()->Title());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Let whatever the install still does finish.
    for (int i = 0; i < 50; ++i) {
      // At least 100 ms of further turns. Titles that appear during them are not recorded.
      Engine::Async::MainLoop::Instance().Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return titles;
  }
  fs::path Store() const { return store_->root; }
  // Joins all logged messages, one per line, to explain a failed expectation.
  std::string LogText() {
    std::string out;
    for (const auto& e : Log()) out += "\n" + e.message;
    return out;
  }

  TempDir dir_;
  std::unique_ptr<::PackageFixture> package_;
  std::shared_ptr<TestSupport::FakeSubAppManager> store_ = std::make_shared<TestSupport::FakeSubAppManager>();
  fs::path server_;
  std::shared_ptr<DebugConsoleOptions> page_;
};

TEST_F(PackagePageTest, OnStartupRegistersTheContainerOnceWithItsButtonAndToggle) {
  // SetUp has already called OnStartup, so this is the second call, and it must not add a second
  // container.
  DebugConsoleOptions::OnStartup();
  const auto& registered = OptionsRegistry::Instance().Containers();
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0], DebugConsoleOptions::Current);
  auto config = OptionsRegistry::Instance().OptionsIn("子包配置");
  ASSERT_EQ(config.size(), 2u);
  EXPECT_EQ(config[0]->Control()->Title(), "列表刷新");
  EXPECT_EQ(config[1]->name, "忽略版本校验");
  EXPECT_EQ(config[1]->kind, OptionDefinition::Kind::Toggle);
  EXPECT_TRUE(PackageTitles().empty());  // before the first refresh
}

TEST_F(PackagePageTest, TheToggleSetsTheHashCheckAndLogsBothChanges) {
  auto toggle = OptionsRegistry::Instance().Find("忽略版本校验");
  toggle->set(true);
  EXPECT_TRUE(Lumeko::App::SubAppSystem::ignoreCheckMD5);
  EXPECT_TRUE(toggle->get());
  toggle->set(false);
  EXPECT_FALSE(Lumeko::App::SubAppSystem::ignoreCheckMD5);
  EXPECT_EQ(CountLog(Engine::LogType::Log, "IgnoreMD5Check:    True"), 1u);
  EXPECT_EQ(CountLog(Engine::LogType::Log, "IgnoreMD5Check:    False"), 1u);
}

TEST_F(PackagePageTest, RefreshListsInstalledThenOfferedModules) {
  // "alpha" is both installed and offered, which tests the merging of the two lists. "alpha" and
  // "Alpha" need a file system that tells case apart.
  fs::create_directories(Store() / "alpha");
  fs::create_directories(Store() / ".alpha.lkinstall");  // an install's staging folder is no module
  for (const char* id : {"alpha", "Alpha", "beta", "bad:id"}) fs::create_directories(server_ / id);
  FtpPeer ftp((dir_.Path() / "server").string());
  UseServer(ftp.Url("/"));
  OptionsRegistry::Instance().Find("列表刷新")->Control()->Press();
  // Read straight after the press with no turn of the main loop, so the refresh has to be complete
  // when Press returns.
  auto titles = PackageTitles();
  // The installed module must come first, so its place is left out of the sort. The offered ones
  // may arrive in any order and are sorted to compare them.
  std::sort(titles.begin() + 1, titles.end());
  // The installed one once; a name differing only in case is another package; an unsafe id is skipped.
  EXPECT_EQ(titles, (std::vector<std::string>{"alpha 已安装", "Alpha 未下载", "beta 未下载"}));
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "bad:id"), 1u);

  // A refresh replaces the buttons.
  page_->UpdatPackageList();
  // Three and not six: the old buttons have to leave the registry as well as the page's own list.
  EXPECT_EQ(PackageTitles().size(), 3u);
  EXPECT_EQ(page_->_tempOptions.size(), 3u);
}

TEST_F(PackagePageTest, AnUnreachableServerLeavesTheInstalledModulesOnly) {
  UseServer("ftp://127.0.0.1:1/");
  page_->UpdatPackageList();
  EXPECT_TRUE(PackageTitles().empty());
  EXPECT_EQ(CountLog(Engine::LogType::Error, "package list"), 1u);
  // The server still cannot be reached, so this entry can come from the store alone.
  fs::create_directories(Store() / "kept");
  page_->UpdatPackageList();
  EXPECT_EQ(PackageTitles(), std::vector<std::string>{"kept 已安装"});
}

TEST_F(PackagePageTest, InstallTitlesAndUnpackRules) {
  Offer("game", {{"LuaScripts/main.lua", "print(1)"},
                 {"entries.json", "[]"},
                 {"noext", "skipped: no extension"},
                 {"__MACOSX/LuaScripts/._main.lua", "skipped"},
                 {"LuaScripts/.DS_Store", "skipped"},
                 {"../escape.txt", "skipped: leaves the folder"},
                 {"folder/", ""}});
  fs::create_directories(Store() / "game");
  // A file the new archive does not contain. Its absence afterwards shows that the install
  // replaces the folder instead of writing over it.
  Lumeko::Tests::WriteFile(Store() / "game" / "old.txt", std::string("from the last install"));
  FtpPeer ftp((dir_.Path() / "server").string());
  UseServer(ftp.Url("/"));
  page_->UpdatPackageList();
  // The final title has no space after the id, while the refreshed list shows "game 已安装" with one.
  // The two differ, so the wait cannot end on the title the button had before the press.
  auto titles = Install("game", "game已安装");
  ASSERT_GE(titles.size(), 2u);
  // Recorded right after the press, before any Drain, so the press itself has to set this title.
  EXPECT_EQ(titles.front(), "game下载 0%");
  EXPECT_EQ(titles.back(), "game已安装");
  for (std::size_t i = 1; i + 1 < titles.size(); ++i)
    EXPECT_TRUE(titles[i].rfind("game下载 ", 0) == 0 || titles[i].rfind("game解压 ", 0) == 0) << titles[i];
  EXPECT_EQ(Lumeko::Tests::ReadFileText(Store() / "game" / "LuaScripts" / "main.lua"), "print(1)");
  EXPECT_TRUE(fs::exists(Store() / "game" / "entries.json"));
  // Besides the skipped entries, this covers what the install itself leaves behind: the downloaded
  // archive, the staging folder and the folder the old module was moved to. An entry that climbed
  // out of the staging folder would land in the store as escape.txt.
  for (const char* absent : {"game/noext", "game/__MACOSX", "game/LuaScripts/.DS_Store", "escape.txt", "game/old.txt",
                             "game.zip", ".game.lkinstall", ".game.lkold"})
    EXPECT_FALSE(fs::exists(Store() / absent)) << absent;
  EXPECT_EQ(CountLog(Engine::LogType::Log, "安装完成： game"), 1u);
  EXPECT_EQ(CountLog(Engine::LogType::Log, "download: " + ftp.Url("/") + "demo/android/game/game.zip"), 1u);
}

TEST_F(PackagePageTest, InstallTitles) {
  struct Case {
    float percent;
    const char* download;
    const char* unpack;
  } cases[] = {
      {0, "m下载 0%", "m解压 0%"},          {14.2857f, "m下载 14%", "m解压 14%"}, {99.99f, "m下载 99%", "m解压 99%"},
      {100, "m下载 100%", "m解压 100%"},    {150, "m下载 100%", "m解压 100%"},    {-3, "m下载 0%", "m解压 0%"},
      {std::nanf(""), "m下载 0%", "m解压 0%"},
  };
  // Percentages are cut, not rounded, so 99.99 still shows 99 and 100 is not announced early.
  // Values outside 0 to 100 are clamped, and NaN, which has no defined conversion to an integer,
  // shows as 0.
  for (const auto& c : cases) {
    EXPECT_EQ(DebugConsoleOptions::DownloadTitle("m", c.percent), c.download) << c.percent;
    EXPECT_EQ(DebugConsoleOptions::UnpackTitle("m", c.percent), c.unpack) << c.percent;
  }
}

TEST_F(PackagePageTest, UnpackReportsEveryEntryAndSwapsBeforeTheLast) {
  const fs::path archive = dir_.Path() / "m.zip";
  // Seven entries, of which two are files to write. The skipped ones and the folder count towards
  // the percentage too, so each step is 100 / 7.
  MakeZip(archive, {{"a.lua", "a"}, {"noext", "n"}, {"__MACOSX/._a.lua", "x"}, {"b/.DS_Store", "x"}, {"../up.txt", "x"},
                    {"b/", ""}, {"b/c.txt", "c"}});
  Lumeko::Tests::WriteFile(Store() / "m" / "old.txt", std::string("old"));
  std::vector<std::string> seen;  // percent, and whether the new folder is in place
  auto task = DebugConsoleOptions::UnZipFileAsync(archive.string(), (Store() / "m").string(), [&](float p) {
    // Hundredths of a percent, cut to an integer: 1 of 7 is 14.2857 and gives 1428. The old file
    // tells which folder is in place at the moment of the call.
    seen.push_back(std::to_string(static_cast<int>(p * 100)) + (fs::exists(Store() / "m" / "old.txt") ? " old" : " new"));
  });
  for (int i = 0; i < 5000 && !task.IsDone(); ++i) {
    Engine::Async::MainLoop::Instance().Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(task.IsDone());
  // The sixth report still sees the old module and the seventh the new one, so whoever is told 100
  // % finds the new files already there.
  EXPECT_EQ(seen, (std::vector<std::string>{"1428 old", "2857 old", "4285 old", "5714 old", "7142 old", "8571 old",
                                            "10000 new"}));
  EXPECT_EQ(Lumeko::Tests::ReadFileText(Store() / "m" / "b" / "c.txt"), "c");
  // Two places the climbing entry could reach: beside the module folder, or beside the store.
  EXPECT_FALSE(fs::exists(Store() / "up.txt"));
  EXPECT_FALSE(fs::exists(dir_.Path() / "up.txt"));
}

TEST_F(PackagePageTest, ArchivesWithNothingToWrite) {
  FtpPeer ftp((dir_.Path() / "server").string());
  UseServer(ftp.Url("/"));
  Offer("dirs", {{"a/", ""}, {"a/b/", ""}, {"README", "x"}});
  Offer("empty", {});
  // Makes the button directly, without a refresh, so the test depends on the install alone.
  page_->CreateOptions("dirs", "dirs 未下载");
  page_->CreateOptions("empty", "empty 未下载");
  // Folders and extension-less files only: 100 %, installed, nothing written.
  EXPECT_EQ(Install("dirs", "dirs已安装").back(), "dirs已安装");
  // The module still gets its folder, though no file goes into it.
  EXPECT_TRUE(fs::is_directory(Store() / "dirs"));
  EXPECT_TRUE(fs::is_empty(Store() / "dirs"));
  // No entries: the unpack callback never runs, the archive stays.
  EXPECT_EQ(Install("empty", "empty下载 100%").back(), "empty下载 100%");
  EXPECT_TRUE(fs::exists(Store() / "empty.zip"));
}

TEST_F(PackagePageTest, FailuresKeepTheInstalledModule) {
  FtpPeer ftp((dir_.Path() / "server").string());
  UseServer(ftp.Url("/"));
  struct Case {
    const char* id;
    std::function<void(const std::string&)> offer;
    const char* finalTitle;
  } cases[] = {
      {"trunc", [&](const std::string& id) {
         Offer(id, {{"a.txt", "@random:20000"}, {"b.txt", "b"}});
         // A zip keeps its directory of entries at the end, so cutting the tail leaves a file that
         // downloads completely but cannot be opened.
         fs::resize_file(server_ / id / (id + ".zip"), 5000);
       }, "trunc下载 100%"},
      {"notzip", [&](const std::string& id) {
         // Written directly, because Offer can only produce real archives.
         Lumeko::Tests::WriteFile(server_ / id / (id + ".zip"), std::string("not an archive"));
       }, "notzip下载 100%"},
      // The second entry cannot be written: its folder is the first entry, a file.
      {"clash", [&](const std::string& id) { Offer(id, {{"a.txt", "a"}, {"a.txt/b.txt", "b"}}); }, "clash解压 50%"},
      {"missing", [](const std::string&) {}, "missing下载 0%"},
  };
  // The final title tells how far each case got. The package never offered stays at 0 %, the two
  // unreadable archives download fully and fail on opening, and "clash" writes one of its two
  // entries, 50 %. The swap comes after all entries are written, so none of them touches the
  // installed folder.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Drops the previous case's errors, which would otherwise satisfy the error count below.
    ClearLog();
    c.offer(c.id);
    Lumeko::Tests::WriteFile(Store() / c.id / "kept.lua", std::string("installed"));
    page_->CreateOptions(c.id, std::string(c.id) + " 已安装");
    EXPECT_EQ(Install(c.id, c.finalTitle).back(), c.finalTitle);
    EXPECT_EQ(Lumeko::Tests::ReadFileText(Store() / c.id / "kept.lua"), "installed");
    EXPECT_FALSE(fs::exists(Store() / ("." + std::string(c.id) + ".lkinstall")));
    EXPECT_GE(CountLog(Engine::LogType::Error), 1u);
  }
}

TEST_F(PackagePageTest, ATransferCutMidwayKeepsTheModuleAndItsTitle) {
  Offer("big", {{"a.bin", "@random:400000"}});
  Lumeko::Tests::WriteFile(Store() / "big" / "kept.lua", std::string("installed"));
  auto ftp = std::make_unique<FtpPeer>((dir_.Path() / "server").string(), 40000);
  UseServer(ftp->Url("/"));
  page_->CreateOptions("big", "big 已安装");
  auto button = Button("big");
  button->Control()->Press();
  // Kill the server once some percent is shown.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Waits for the first visible progress so that the cut falls inside the transfer and not before
  // it.
  while (button->Control()->Title() == "big下载 0%" && std::chrono::steady_clock::now() < until) {
    Engine::Async::MainLoop::Instance().Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ftp->Kill();
  const std::string shown = button->Control()->Title();
  // Also catches the wait above running out of time without any progress.
  EXPECT_NE(shown, "big下载 0%");
  // The failure arrives through the main loop, so it is turned until the error naming the archive
  // appears, for 2000 rounds of at least 5 ms.
  for (int i = 0; i < 2000 && CountLog(Engine::LogType::Error, "big.zip") == 0; ++i) {
    Engine::Async::MainLoop::Instance().Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(CountLog(Engine::LogType::Error, "big.zip"), 1u);
  // The title stays at the last percentage shown, and the partly received archive is removed from
  // the store.
  EXPECT_EQ(button->Control()->Title().rfind("big下载 ", 0), 0u);
  EXPECT_NE(button->Control()->Title(), "big下载 100%");
  EXPECT_FALSE(fs::exists(Store() / "big.zip"));
  EXPECT_EQ(Lumeko::Tests::ReadFileText(Store() / "big" / "kept.lua"), "installed");
  EXPECT_EQ(CountLog(Engine::LogType::Log, "下载完成"), 0u);
}

TEST_F(PackagePageTest, ASecondPressDuringAnInstallIsIgnored) {
  Offer("slow", {{"a.bin", "@random:200000"}});
  FtpPeer ftp((dir_.Path() / "server").string(), 200000);
  UseServer(ftp.Url("/"));
  page_->CreateOptions("slow", "slow 未下载");
  auto button = Button("slow");
  button->Control()->Press();
  // No Drain lies between the two presses, so the first install cannot have finished through the
  // main loop.
  button->Control()->Press();
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "slow is being installed"), 1u) << LogText();
  // Follow and not Install, which would press the button a third time.
  EXPECT_EQ(Follow(button, "slow已安装").back(), "slow已安装");
  EXPECT_EQ(CountLog(Engine::LogType::Log, "download: "), 1u);
  // Once it is done, a press installs again.
  button->Control()->Press();
  // This works because the press changes the title at once. Were "slow已安装" still showing, Follow
  // would return immediately, and the download count below would not prove a finished second
  // install.
  EXPECT_EQ(Follow(button, "slow已安装").back(), "slow已安装");
  EXPECT_EQ(CountLog(Engine::LogType::Log, "download: "), 2u);
}

}  // namespace
