// The first scene against the fake host, on a package made from the demo: the order of the host's
// actions, and which module catalogs a launch keeps.
#include <gtest/gtest.h>

#include "GameEngine/Framework/Scripts/Launch/Bundle/BundlePreloadingResLoader.h"
#include "GameEngine/Framework/Scripts/Launch/DevMode/DevModeLaunchProcedure.h"
#include "GameEngine/Framework/Scripts/Launch/DevMode/DevModePreloadingResLoader.h"
#include "Platform/Addressables/ResourceLocationMap.h"
#include "Platform/Core/LayerMask.h"
#include "Platform/Core/SceneManager.h"
#include "tests/GameEngine/Framework/Scripts/App/LaunchFixture.h"
#include "tests/Support/Files/Files.h"

namespace fs = std::filesystem;
using Lumeko::Framework::App::BeginingScene;
using Lumeko::Framework::App::InitializationLoader;
using Lumeko::Framework::App::InitializationScene;

namespace {

class StartupTest : public Lumeko::Testing::LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    entryLoads_ = 0;
    Engine::SceneManagement::SceneManager::AddSceneLoaded(
        [this](Engine::SceneManagement::Scene scene, Engine::SceneManagement::LoadSceneMode) {
          entryLoads_ += scene.name() == "Garden";
        });
  }
  // Frames until the launch has ended (or a bound is reached), then a few more for the scene load.
  void RunLaunch() {
    RunLaunchToItsEnd();
    Frames(3);
  }
  std::size_t Statuses(const std::string& value) {
    std::size_t n = 0;
    for (const auto& c : host_->Calls())
      n += c.method == "sendMessage" && !c.args.empty() && std::get<std::string>(c.args[0]) == "gameStatus" &&
           std::get<std::string>(c.args[1]) == value;
    return n;
  }
  std::size_t EntryLoads() const { return entryLoads_; }

  std::size_t entryLoads_ = 0;
};

TEST_F(StartupTest, HostActionsInEveryOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> beforeLaunchEnds, afterLaunchEnds;
    std::size_t gameLoaded, entryLoads;
  } cases[] = {
      {"StartGame before LoadGame", {"StartGame", "LoadGame"}, {}, 1, 1},
      {"StartGame while the launch runs", {"LoadGame", "StartGame"}, {}, 1, 1},
      {"StartGame after the launch ended", {"LoadGame"}, {"StartGame"}, 1, 1},
      {"LoadGame twice, StartGame twice", {"LoadGame", "LoadGame", "StartGame"}, {"StartGame"}, 1, 2},
      {"other actions ignored", {"LoadGame", "PauseGame"}, {"ExitGame"}, 1, 0},
      {"no LoadGame", {"StartGame"}, {}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Open(DemoFiles());
    InitializationScene::CreateNow();
    EXPECT_EQ(Statuses("0"), 1u);  // EngineStart from the first scene
    for (const auto& a : c.beforeLaunchEnds) Action(a);
    RunLaunch();
    EXPECT_EQ(BeginingScene::isGamePlaySceneLoadFished, c.gameLoaded == 1);
    for (const auto& a : c.afterLaunchEnds) Action(a);
    Frames(4);
    EXPECT_EQ(Statuses("1"), c.gameLoaded);
    EXPECT_EQ(EntryLoads(), c.entryLoads);
    if (c.entryLoads) {
      EXPECT_EQ(Engine::SceneManagement::SceneManager::GetActiveScene().name(), "Garden");
    }
  }
}

TEST_F(StartupTest, AMissingModuleCatalogIsNotRetained) {
  auto files = DemoFiles();
  files["Kv2App/DemoGarden/entries.json"] =
      R"([{"label":"g","resKey":"Assets/DemoGarden/Garden.scene","options":{"Modules":["Extra"]}}])";
  Open(files);
  InitializationScene::CreateNow();
  Action("LoadGame");
  RunLaunch();
  ASSERT_TRUE(InitializationLoader::LaunchTask().IsCompletedSuccessfully());
  auto& retained = Lumeko::Modules::Addressable::CatalogKit::RetainCatalogs;
  EXPECT_EQ(retained, (std::set<std::string>{"Framework", "Common"}));
  EXPECT_GE(CountLog(Engine::LogType::Error, "cannot find file:"), 1u);

  // Installed later: the next launch loads and keeps it.
  fs::path extra = fs::path(Engine::Application::persistentDataPath()) / "Kv2App" / "Extra";
  Lumeko::Tests::WriteFile(extra / "entries.json", "[]");
  Lumeko::Tests::WriteFile(
      extra / "catalog_ab.json",
      R"({"locatorId":"Extra","providers":["AssetBundleProvider","BundledAssetProvider","SceneProvider"],"locations":[]})");
  auto again = Lumeko::App::SubAppSystem::LaunchAsync("DemoGarden", Lumeko::App::SubAppLaunchMode::Single);
  for (int i = 0; i < 600 && !again.IsDone(); ++i) Frames(1);
  ASSERT_TRUE(again.IsCompletedSuccessfully());
  EXPECT_TRUE(retained.contains("Extra"));
  EXPECT_TRUE(Lumeko::Modules::Addressable::CatalogKit::catalogDic().contains("Extra"));
}

// The development procedure: "__dev__" and "Main" are the authoring tool's own content, so their preload
// loads no catalog and keeps the running Lua environment; the first unload of either drops every
// locator, later ones none. Any other module goes through the release preloader.
TEST_F(StartupTest, TheDevelopmentProcedureLeavesItsOwnModulesToTheAuthoringTool) {
  using Lumeko::Framework::Launch::DevModeLaunchProcedure;
  using Lumeko::Framework::Launch::DevModePreloadingResLoader;
  namespace AA = Engine::Addressables;
  Open(DemoFiles());
  DevModePreloadingResLoader::_firstLoad = true;
  DevModeLaunchProcedure procedure;
  procedure.BuildStartup();
  auto& shell = Lumeko::App::SubAppSystem::Shell();
  auto run = [&](Engine::Async::Task<> t) {
    for (int i = 0; i < 600 && !t.IsDone(); ++i) Frames(1);
    ASSERT_TRUE(t.IsDone());
    if (t.IsFaulted()) {
      try {
        std::rethrow_exception(t.Exception());
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
    }
  };
  auto* lua = Lumeko::Framework::XLuas::XLuaManager::Instance();
  Lumeko::Framework::XLuas::XLuaManager::IsInit = true;
  // A global of this environment tells it from a fresh one (a new one may reuse its address).
  lua->LuaEnvInstance()->DoString("devMarker = true");
  auto marked = [&] {
    return lua->LuaEnvInstance()->DoString("return devMarker == true").at(0).As<bool>();
  };
  auto locator = std::make_shared<AA::ResourceLocationMap>("authoring");
  AA::Addressables::AddResourceLocator(locator);

  for (const char* id : {"__dev__", "Main"}) {
    SCOPED_TRACE(id);
    auto sub = shell.subAppLoader->Load(id, Lumeko::App::SubAppLaunchMode::Single);
    ASSERT_TRUE(sub);
    run(shell.subAppResPreloader->Preload(sub));
    EXPECT_TRUE(Lumeko::Modules::Addressable::CatalogKit::catalogDic().empty());
    EXPECT_TRUE(Lumeko::Modules::Addressable::CatalogKit::RetainCatalogs.empty());
    EXPECT_TRUE(Lumeko::Framework::XLuas::LuaScriptPathManager::Instance().LuaPaths.empty());
    EXPECT_TRUE(marked());  // not restarted
    EXPECT_EQ(AA::Addressables::ResourceLocators().size(), 1u);
  }
  auto dev = shell.subAppLoader->Load("__dev__", Lumeko::App::SubAppLaunchMode::Single);
  EXPECT_EQ(dev->LaunchArgs.ResourceRoot, "");

  run(shell.subAppResPreloader->UnloadAll(dev));
  EXPECT_TRUE(AA::Addressables::ResourceLocators().empty());  // the first call drops every locator
  AA::Addressables::AddResourceLocator(locator);
  run(shell.subAppResPreloader->UnloadAll(shell.subAppLoader->Load("Main", Lumeko::App::SubAppLaunchMode::Single)));
  run(shell.subAppResPreloader->UnloadAll(dev));
  EXPECT_EQ(AA::Addressables::ResourceLocators().size(), 1u);  // later calls drop none

  // Another module: the release preloader loads its catalogs and starts a fresh environment.
  auto garden = Lumeko::App::SubAppSystem::LaunchAsync("DemoGarden", Lumeko::App::SubAppLaunchMode::Single);
  for (int i = 0; i < 600 && !garden.IsDone(); ++i) Frames(1);
  ASSERT_TRUE(garden.IsCompletedSuccessfully());
  EXPECT_TRUE(Lumeko::Modules::Addressable::CatalogKit::catalogDic().contains("DemoGarden"));
  EXPECT_FALSE(marked());
}

// Releasing a sub-app ends only once the engine has let go of the assets nothing references: what only
// the released scripts' unreachable objects held is collected before the next launch begins.
TEST_F(StartupTest, ReleasingASubAppAwaitsTheUnloadingOfUnusedAssets) {
  Open(DemoFiles());
  auto* lua = Lumeko::Framework::XLuas::XLuaManager::Instance();
  lua->LuaEnvInstance()->DoString("collected = false; setmetatable({}, {__gc = function() collected = true end})");
  Lumeko::Framework::Launch::BundlePreloadingResLoader preloader;
  auto sub = std::make_shared<Lumeko::App::SubApp>("Gone", Lumeko::App::SubAppLaunchMode::Single,
                                                   Lumeko::App::SubAppLaunchArgs{}, Lumeko::App::SubAppVersionInfo{});
  auto unloaded = preloader.UnloadAll(sub);
  EXPECT_FALSE(unloaded.IsDone());  // the engine's operation ends with the frame
  Frames(1);
  ASSERT_TRUE(unloaded.IsCompletedSuccessfully());
  EXPECT_TRUE(lua->LuaEnvInstance()->DoString("return collected").at(0).As<bool>());
}

TEST_F(StartupTest, TheLaunchNamesLayersFromTheAppConfiguration) {
  auto files = DemoFiles();
  files["Kv2App/Config/application.properties.txt"] += "\nlayers.8=Sliceable\nlayers.x=Odd\nlayers.0=Floor\n";
  Open(files);
  InitializationScene::CreateNow();
  Action("LoadGame");
  RunLaunch();
  EXPECT_EQ(Engine::LayerMask::NameToLayer("Sliceable"), 8);
  EXPECT_EQ(Engine::LayerMask::LayerToName(0), "Default");
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "layers.x skipped"), 1u);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "built in"), 1u);
  Engine::LayerMask::SetLayerNames({});
}

}  // namespace
