// The first scene against the fake host, on a package made from the demo: the order of the host's
// actions, and which module catalogs a launch keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BuildInModulesCtrl.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/CacheModulesCtrl.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/SubAppInfo.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"
#include "GameEngine/Framework/Scripts/App/BeginingScene.h"
#include "GameEngine/Framework/Scripts/App/InitializationLoader.h"
#include "GameEngine/Framework/Scripts/App/InitializationScene.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/GameObjectExtension.h"
#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/LuaScriptPathManager.h"
#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/XLuaManager.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AysncLoaderManger.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/CatalogKit.h"
#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListener.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeAndroid.h"
#include "Platform/Addressables/Addressables.h"
#include "Platform/Core/CoreBindings.h"
#include "Platform/Core/SceneManager.h"
#include "tests/GameEngine/Framework/Packages/App/Info/PackageFixture.h"
#include "tests/Support/FakeHost/FakeHost.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace fs = std::filesystem;
using Engine::Android::Testing::FakeHost;
using Lumeko::Framework::App::BeginingScene;
using Lumeko::Framework::App::InitializationLoader;
using Lumeko::Framework::App::InitializationScene;

namespace {

PackageFixture::Files DemoFiles() {
  PackageFixture::Files files;
  fs::path root = fs::path(std::getenv("LUMEKO_SOURCE_DIR")) / "Demo" / "package" / "assets";
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[fs::relative(e.path(), root).generic_string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

void ResetStatics() {
  using namespace Lumeko;
  Framework::XLuas::XLuaManager::IsInit = false;
  Framework::XLuas::XLuaManager::m_AssetsMap.clear();
  Framework::XLuas::LuaScriptPathManager::Instance().Release();
  Framework::XLuas::GameObjectExtension::DeleteAllLuaData();
  Modules::EventListener::CustomEventListener::ClearAll();
  Modules::Addressable::AysncLoaderManger::Release();
  Modules::Addressable::CatalogKit::ResetForTests();
  Modules::Addressable::AddressablesManager::ResetForTests();
  Engine::Addressables::Addressables::Reset();
  SubAppSys::SubAppInfo::CurrentModuleKey.reset();
  App::SubAppSystem::ResetForTests();
  App::BuildInModulesCtrl::ResetForTests();
  App::CacheModulesCtrl::ResetForTests();
  App::Info::ResetForTests();
  BeginingScene::ResetForTests();
  InitializationLoader::ResetForTests();
}

class StartupTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Engine::RegisterCoreBindings();
    host_ = FakeHost::Install();
    Lumeko::Modules::Native::NativeAndroid::LookUpHostClasses();
    ResetStatics();
    entryLoads_ = 0;
    Engine::SceneManagement::SceneManager::AddSceneLoaded(
        [this](Engine::SceneManagement::Scene scene, Engine::SceneManagement::LoadSceneMode) {
          entryLoads_ += scene.name() == "Garden";
        });
  }
  void TearDown() override {
    EngineFixture::TearDown();
    ResetStatics();
    FakeHost::Uninstall();
    package_.reset();
  }
  void Open(PackageFixture::Files files) {
    package_.reset();
    package_ = std::make_unique<PackageFixture>(files);
    Engine::Application::SetTemporaryCachePath(Engine::Application::persistentDataPath() + "-cache");
  }
  void Action(const std::string& action) {
    host_->SendCallIn("U3D_NCI", R"({"actionType":"CommonAction","action":")" + action + "\"}");
  }
  // Frames until the launch has ended (or a bound is reached), then a few more for the scene load.
  void RunLaunch() {
    for (int i = 0; i < 600 && !(InitializationLoader::LaunchTask().IsValid() && InitializationLoader::LaunchTask().IsDone()); ++i)
      Frames(1);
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

  std::shared_ptr<FakeHost> host_;
  std::unique_ptr<PackageFixture> package_;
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

}  // namespace
