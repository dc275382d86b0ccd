// Preloading Lua sources from a sub-app catalog into the Lua text cache, and requiring them through
// the release chain (cache first, then the catalog itself).
#include <gtest/gtest.h>

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/Global.h"
#include "GameEngine/Framework/Scripts/Base/Tools/CoroutineTool.h"
#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/XLuaManager.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeAndroid.h"
#include "Platform/Addressables/Addressables.h"
#include "Platform/Addressables/IResourceLocator.h"
#include "tests/GameEngine/Modules/Internal/Addressable/Runtime/AssetFixture.h"
#include "tests/Support/FakeHost/FakeHost.h"

namespace Lumeko::Testing {
namespace {

using Framework::XLuas::XLuaManager;
using Modules::Addressable::AysncLoaderManger;

// Runs Lua preloading end to end against a small in-memory catalog: a map file names sources,
// preloading brings them into the loader manager's text cache, and require then reads from there
// or falls back to the catalog. SetUp installs the host, builds and loads the module, and
// initializes the loader manager before a test starts a routine and advances frames. XLuaManager's
// init flag and key list are static, so they are reset before and after a test.
class LuaPreloadTest : public AssetFixture {
 protected:
  void SetUp() override {
    AssetFixture::SetUp();
    host_ = Engine::Android::Testing::FakeHost::Install();
    Modules::Native::NativeAndroid::LookUpHostClasses();
    XLuaManager::IsInit = false;
    XLuaManager::m_AssetsMap.clear();
    // Selects the release chain for require. The flag is process-wide, so TearDown puts it back to
    // false.
    SubAppSys::Global::isBundle = true;
    App::Info::ResetForTests();
    // The map mixes a "\r\n" ending, an empty line and a "\n" ending, so the parser must yield two
    // clean names. Lazy.lua.bytes is in the bundle but not in the map, which separates preloading
    // from loading on demand.
    auto dir = MakeModule("Main", {{"lua.bundle/Assets/MainGame/AssetsMap.bytes",
                                    "Assets/MainGame/Game.lua.bytes\r\n\nAssets/MainGame/Other.lua.bytes\n"},
                                   {"lua.bundle/Assets/MainGame/Game.lua.bytes", "return 'game from the cache'"},
                                   {"lua.bundle/Assets/MainGame/Other.lua.bytes", "return 'other'"},
                                   {"lua.bundle/Assets/MainGame/Lazy.lua.bytes", "return 'lazy from the catalog'"}});
    // A fatal assertion in SetUp makes gtest skip the test body, so nothing runs against a
    // half-built catalog.
    ASSERT_TRUE(LoadModule(dir, "Main"));
    Run(AysncLoaderManger::Instance().Initialize());
  }
  void TearDown() override {
    SubAppSys::Global::isBundle = false;
    XLuaManager::IsInit = false;
    XLuaManager::m_AssetsMap.clear();
    AssetFixture::TearDown();
    Engine::Android::Testing::FakeHost::Uninstall();
  }
  // The pcall turns a failed require into the text 'missing'; a module that returns false would
  // read the same way. Lua remembers loaded modules, so a second call for one name in the same
  // environment does not go through the loaders again.
  std::string Require(const std::string& module) {
    auto r = XLuaManager::Instance()->LuaEnvInstance()->DoString(
        "local ok, v = pcall(require, '" + module + "') return ok and v or 'missing'");
    return r.at(0).As<std::string>();
  }
  std::shared_ptr<Engine::Android::Testing::FakeHost> host_;
};

TEST_F(LuaPreloadTest, AnAssetMapPreloadsItsSourcesThatTheCacheLoaderServes) {
  bool called = false;
  auto done = XLuaManager::CacheLuas(std::string("Assets/MainGame/AssetsMap.bytes"), [&] { called = true; });
  Run(done);
  EXPECT_TRUE(called);
  auto& cache = AysncLoaderManger::Instance();
  EXPECT_TRUE(cache.IsAssetLoaded("Assets/MainGame/Game.lua.bytes"));
  EXPECT_TRUE(cache.IsAssetLoaded("Assets/MainGame/Other.lua.bytes"));  // "\r" and empty lines dropped
  // Fixes the starting state: only because Lazy is absent here does its presence after the require
  // below show that require cached it.
  EXPECT_FALSE(cache.IsAssetLoaded("Assets/MainGame/Lazy.lua.bytes"));

  EXPECT_EQ(Require("MainGame.Game"), "game from the cache");
  // Not preloaded: the catalog answers and the text joins the cache.
  EXPECT_EQ(Require("MainGame.Lazy"), "lazy from the catalog");
  EXPECT_TRUE(cache.IsAssetLoaded("Assets/MainGame/Lazy.lua.bytes"));
  EXPECT_EQ(Require("Foo.Bar"), "missing");
}

// A catalog that cannot answer: its lookups fail the way a damaged one would.
class BrokenLocator : public Engine::Addressables::IResourceLocator {
 public:
  const std::string& AppId() const override { return id_; }
  const std::string& LocatorId() const override { return id_; }
  bool Locate(std::string_view, Engine::Assets::AssetKind, std::vector<Engine::Addressables::LocationPtr>&) const override {
    throw std::out_of_range("broken catalog index");
  }
  const std::vector<Engine::Addressables::LocationPtr>* Find(std::string_view) const override {
    throw std::out_of_range("broken catalog index");
  }
  std::vector<std::string> Keys() const override { return {}; }

 private:
  std::string id_ = "broken";
};

TEST_F(LuaPreloadTest, AFailedPreloadEndsWithTheRoutinesOwnException) {
  // Added after SetUp has loaded the module and initialized the manager, so the setup itself does
  // not meet the throwing lookups.
  Engine::Addressables::Addressables::AddResourceLocator(std::make_shared<BrokenLocator>());
  bool called = false;
  auto done = XLuaManager::CacheLuas(std::string("Assets/MainGame/AssetsMap.bytes"), [&] { called = true; });
  // Steps frames by hand with a limit of 20, so a routine that does not finish fails the assertion
  // below instead of hanging.
  for (int i = 0; i < 20 && !done.IsDone(); ++i) Frames(1);
  ASSERT_TRUE(done.IsFaulted());
  EXPECT_FALSE(called);
  // The caller sees what failed, with its own type and text.
  EXPECT_THROW(
      try { std::rethrow_exception(done.Exception()); } catch (const std::out_of_range& e) {
        // Only std::out_of_range enters this handler, where the text is checked. Another type
        // would pass it by and fail the outer expectation.
        EXPECT_STREQ(e.what(), "broken catalog index");
        // Rethrown so that EXPECT_THROW still sees the exception; swallowing it here would count
        // as nothing thrown.
        throw;
      },
      std::out_of_range);
}

TEST_F(LuaPreloadTest, ReCacheRemembersItsKeysAndSkipsThoseWithoutALocation) {
  auto& tool = *Framework::Base::Tools::CoroutineTool::Instance();
  tool.StartCoroutine(
      XLuaManager::ReCacheLua(std::vector<std::string>{"Assets/Nowhere/AssetsMap.bytes", "Assets/MainGame/AssetsMap.bytes"}));
  // The test keeps no handle to the started routine, so it watches for the routine's effect, the
  // first source of the map, within 20 frames.
  for (int i = 0; i < 20 && !AysncLoaderManger::Instance().IsAssetLoaded("Assets/MainGame/Game.lua.bytes"); ++i) Frames(1);
  // Both keys are kept in the order given, including the one without a location, and that missing
  // key does not stop the one after it.
  EXPECT_EQ(XLuaManager::m_AssetsMap,
            (std::vector<std::string>{"Assets/Nowhere/AssetsMap.bytes", "Assets/MainGame/AssetsMap.bytes"}));
  EXPECT_TRUE(AysncLoaderManger::Instance().IsAssetLoaded("Assets/MainGame/Other.lua.bytes"));
}

}  // namespace
}  // namespace Lumeko::Testing
