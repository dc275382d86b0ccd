// The first scene against the fake host, on a package made from the demo: the order of the host's
// actions, and which module catalogs a launch keeps.
#include <gtest/gtest.h>

#include "Platform/Core/LayerMask.h"
#include "Platform/Core/SceneManager.h"
#include "tests/GameEngine/Framework/Scripts/App/LaunchFixture.h"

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
  fs::create_directories(extra);
  std::ofstream(extra / "entries.json") << "[]";
  std::ofstream(extra / "catalog_ab.json")
      << R"({"locatorId":"Extra","providers":["AssetBundleProvider","BundledAssetProvider","SceneProvider"],"locations":[]})";
  auto again = Lumeko::App::SubAppSystem::LaunchAsync("DemoGarden", Lumeko::App::SubAppLaunchMode::Single);
  for (int i = 0; i < 600 && !again.IsDone(); ++i) Frames(1);
  ASSERT_TRUE(again.IsCompletedSuccessfully());
  EXPECT_TRUE(retained.contains("Extra"));
  EXPECT_TRUE(Lumeko::Modules::Addressable::CatalogKit::catalogDic().contains("Extra"));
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
