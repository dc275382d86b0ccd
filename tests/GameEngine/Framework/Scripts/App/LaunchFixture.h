// The first scene's launch against the fake host, on a package made from the demo (or from given
// files), with the launch's process-wide state reset around each test.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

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
#include "tests/GameEngine/Framework/Packages/App/Info/PackageFixture.h"
#include "tests/Support/FakeHost/FakeHost.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace Lumeko::Testing {

// Lets tests run the first scene's launch repeatedly in one process. SetUp installs the fake host
// and resets the launch's static state; TearDown resets it again before removing host and package.
// A test calls Open with the package files, prepares the host's replies, creates the scene, sends
// an action through the host and then runs frames with RunLaunchToItsEnd. Derived fixtures extend
// ResetStatics with state of their own.
class LaunchFixture : public EngineFixture {
 protected:
  using FakeHost = Engine::Android::Testing::FakeHost;

  // Every file below Demo/package/assets, by its path there.
  static PackageFixture::Files DemoFiles() {
    namespace fs = std::filesystem;
    PackageFixture::Files files;
    fs::path root = Tests::SourcePath("Demo/package/assets");
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (!e.is_regular_file()) continue;
      // The key is the path relative to the root with forward slashes on every platform, so
      // root/a/b.txt is stored as a/b.txt.
      files[fs::relative(e.path(), root).generic_string()] = Tests::ReadFileText(e.path());
    }
    return files;
  }

  void SetUp() override {
    EngineFixture::SetUp();
    Engine::RegisterCoreBindings();
    host_ = FakeHost::Install();
    // The lookup has to follow Install, because the fake host is what provides the classes.
    Modules::Native::NativeAndroid::LookUpHostClasses();
    ResetStatics();
  }
  void TearDown() override {
    // The engine goes down first, while host and package still exist for whatever ends with it.
    EngineFixture::TearDown();
    ResetStatics();
    FakeHost::Uninstall();
    package_.reset();
  }
  // Static state that the launch gains must be added here, or a second launch in the process
  // starts from what the first one left. The call comes from SetUp and TearDown, not from a
  // constructor, so overrides are reached.
  virtual void ResetStatics() {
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
    Framework::App::BeginingScene::ResetForTests();
    Framework::App::InitializationLoader::ResetForTests();
  }

  void Open(const PackageFixture::Files& files) {
    // Without this reset, make_unique would build the new package while the old one still lived,
    // and the old one's destructor would run after the new one's constructor.
    package_.reset();
    package_ = std::make_unique<PackageFixture>(files);
    // Read after the package is made, so that a data path /x/data then in use gives the cache path
    // /x/data-cache.
    Engine::Application::SetTemporaryCachePath(Engine::Application::persistentDataPath() + "-cache");
  }
  void Action(const std::string& action) {
    // The action is pasted into the JSON unescaped, so it must hold no quotes or backslashes.
    host_->SendCallIn("U3D_NCI", R"({"actionType":"CommonAction","action":")" + action + "\"}");
  }
  // Frames until the launch has ended, or a bound is reached.
  void RunLaunchToItsEnd() {
    using Framework::App::InitializationLoader;
    // The task may not be valid in the first frames, hence the check before IsDone. After 600
    // frames the loop gives up silently, so the caller must check how the launch ended.
    for (int i = 0; i < 600 && !(InitializationLoader::LaunchTask().IsValid() && InitializationLoader::LaunchTask().IsDone()); ++i)
      Frames(1);
  }

  std::shared_ptr<FakeHost> host_;
  std::unique_ptr<PackageFixture> package_;
};

}  // namespace Lumeko::Testing
