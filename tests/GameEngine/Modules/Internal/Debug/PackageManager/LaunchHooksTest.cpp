// The first scene's launch starts the developer tools: the package page only in debug builds, the
// automation agent only with its marker.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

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
#include "GameEngine/Modules/Internal/Debug/PackageManager/DebugConsoleOptions.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeAndroid.h"
#include "Platform/Addressables/Addressables.h"
#include "Platform/Automation/AutomationAgent.h"
#include "Platform/Core/CoreBindings.h"
#include "Platform/DebugConsole/OptionsRegistry.h"
#include "tests/GameEngine/Framework/Packages/App/Info/PackageFixture.h"
#include "tests/Support/FakeHost/FakeHost.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace fs = std::filesystem;
using Engine::Android::Testing::FakeHost;
using Engine::DebugConsole::OptionsRegistry;
using Lumeko::Framework::App::BeginingScene;
using Lumeko::Framework::App::InitializationLoader;
using Lumeko::Framework::App::InitializationScene;
using Lumeko::Modules::Debug::DebugConsoleOptions;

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
  DebugConsoleOptions::Current.reset();
  OptionsRegistry::Instance().Clear();
}

class LaunchHooksTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Engine::RegisterCoreBindings();
    host_ = FakeHost::Install();
    Lumeko::Modules::Native::NativeAndroid::LookUpHostClasses();
    ResetStatics();
  }
  void TearDown() override {
    EngineFixture::TearDown();
    ResetStatics();
    FakeHost::Uninstall();
    package_.reset();
  }
  // Opens the demo package, answers the host's debug flag and runs the launch to its end.
  void Launch(bool debug) {
    package_ = std::make_unique<PackageFixture>(DemoFiles());
    Engine::Application::SetTemporaryCachePath(Engine::Application::persistentDataPath() + "-cache");
    host_->ReplyData("base/getDebug", debug ? "true" : "false");
    InitializationScene::CreateNow();
    host_->SendCallIn("U3D_NCI", R"({"actionType":"CommonAction","action":"LoadGame"})");
    for (int i = 0; i < 600 && !(InitializationLoader::LaunchTask().IsValid() && InitializationLoader::LaunchTask().IsDone()); ++i)
      Frames(1);
    ASSERT_TRUE(InitializationLoader::LaunchTask().IsCompletedSuccessfully());
  }

  std::shared_ptr<FakeHost> host_;
  std::unique_ptr<PackageFixture> package_;
};

TEST_F(LaunchHooksTest, ThePackagePageStartsOnlyInDebugBuilds) {
  for (bool debug : {true, false}) {
    SCOPED_TRACE(debug ? "debug build" : "release build");
    TearDown();
    SetUp();
    Launch(debug);
    EXPECT_EQ(Lumeko::App::Info::IsDebug, debug);
    EXPECT_EQ(DebugConsoleOptions::Current != nullptr, debug);
    ASSERT_EQ(OptionsRegistry::Instance().Containers().size(), debug ? 1u : 0u);
    if (debug) {
      EXPECT_EQ(OptionsRegistry::Instance().Containers()[0], DebugConsoleOptions::Current);
    }
  }
}

TEST_F(LaunchHooksTest, WithoutTheMarkerTheLaunchCreatesNoAgent) {
  Launch(false);
  EXPECT_TRUE(Engine::Object::FindObjectsOfType<Engine::Automation::AutomationAgent>(true).empty());
}

}  // namespace
