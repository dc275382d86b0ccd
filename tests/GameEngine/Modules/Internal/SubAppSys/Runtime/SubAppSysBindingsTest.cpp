// The sub-app host's script surface from Lua: the registered members by name, a few round trips against
// the fake host, events, fields and the list reached by general access.
#include <gtest/gtest.h>

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/SubAppInfo.h"
#include "GameEngine/Framework/Scripts/App/SceneManager.h"
#include "GameEngine/Modules/Internal/InterstitialAd/Runtime/SceneInfo.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeAndroid.h"
#include "Platform/Core/Application.h"
#include "tests/Support/Surface/SurfaceFixture.h"
#include "tests/Support/FakeHost/FakeHostPrefs.h"

using Engine::Android::Testing::FakeHost;

namespace {

// Runs Lua against the registered surface with a fake host behind it. Lua calls change static
// state in C++ and the host's stored preferences, which the tests read back from either side; that
// state outlives a test, so it is reset both before and after.
class SubAppSysSurface : public Lumeko::Testing::SurfaceFixture {
 protected:
  void SetUp() override {
    SurfaceFixture::SetUp();
    // The host has to be installed before its classes are looked up and before prefs_ is built on
    // it.
    host_ = FakeHost::Install();
    Lumeko::Modules::Native::NativeAndroid::LookUpHostClasses();
    prefs_ = std::make_unique<Engine::Android::Testing::FakeHostPrefs>(*host_);
    Lumeko::SubAppSys::SubAppInfo::ResetForTests();
    Lumeko::Modules::Interstitial::SceneInfo::ResetForTests();
    // A fixed path, because RoundTrips compares a complete file path with it.
    Engine::Application::SetTemporaryCachePath("/tmp/lumeko-bindings-cache");
  }
  void TearDown() override {
    // The event is static and may still hold a Lua function from the test, so it is emptied before
    // the base fixture is torn down.
    Lumeko::Framework::App::SceneManager::onEnterTransitionFinish.Clear();
    Lumeko::SubAppSys::SubAppInfo::ResetForTests();
    Lumeko::Modules::Interstitial::SceneInfo::ResetForTests();
    SurfaceFixture::TearDown();
    FakeHost::Uninstall();
  }
  // Takes an expression, not a statement, and reads its value as a bool.
  bool True(const std::string& expr) { return Eval(expr).As<bool>(); }
  std::shared_ptr<FakeHost> host_;
  std::unique_ptr<Engine::Android::Testing::FakeHostPrefs> prefs_;
};

TEST_F(SubAppSysSurface, MembersByName) {
  const char* members[] = {
      "Lumeko.Modules.SubAppSys.SubAppInfo.GetCapture", "Lumeko.Modules.SubAppSys.SubAppInfo.LoadModuleAsync",
      "Lumeko.Modules.SubAppSys.SubAppInfo.GetEntryScene", "Lumeko.Modules.SubAppSys.SubAppSysUtility.ShowVerify",
      "Lumeko.Modules.SubAppSys.SubAppSysUtility.GetSDAvailableSizeByte", "Lumeko.Modules.SubAppSys.SubAppSysUtility.SetSubModuleInfos",
      "Lumeko.Modules.SubAppSys.SubAppSysUtility.MergeSubModuleInfo", "Lumeko.Modules.SubAppSys.SubAppSysUtility.ModuleEnter",
      "Lumeko.Modules.SubAppSys.SubAppSysUtility.ModuleExit", "Lumeko.Modules.SubAppSys.SubAppSysUtility.IsNeedCopyBuildInModule",
      "Lumeko.Modules.SubAppSys.SubAppSysUtility.CopyBuildInModule", "Lumeko.Modules.SubAppSys.SubAppSysUtility.OpenCocosData",
      "Lumeko.Modules.SubAppSys.ServerFileDownload.IsMatch", "Lumeko.Modules.SubAppSys.ServerInfoData.RequestAsync",
      "Lumeko.Modules.Interstitial.SceneInfo.LoadSceneAsync", "Lumeko.Modules.Interstitial.SceneInfo.GetCapture",
      "Lumeko.Framework.App.SceneManager.OnEnterTransitionFinish", "Lumeko.Framework.App.SceneManager.OnExitTransitionStart",
  };
  // EXPECT rather than ASSERT, so one run lists each missing name instead of stopping at the
  // first.
  for (const char* m : members) EXPECT_TRUE(True(std::string("CS.") + m + " ~= nil")) << m;
  // Unlike the names above, this one is called and must return true, so reaching the type alone is
  // not enough.
  EXPECT_TRUE(True("CS.Lumeko.App.BundleSubAppData.IsSubAppNeedBaner('none')")) << "general access";
}

TEST_F(SubAppSysSurface, RoundTrips) {
  // The results are left as Lua globals on purpose: a local would be gone when the chunk ends and
  // Eval could not read it. Passing "+" to the event adds the function as a handler.
  env->DoString(R"(
    U = CS.Lumeko.Modules.SubAppSys.SubAppSysUtility
    ok = U.SetSubModuleInfo("Far", '{"name":"F"}')
    bad = U.SetSubModuleInfo("Far", "{")
    missing = U.GetSharedPreferences("nothing")
    merged = U.MergeSubModuleInfo("C", (function() local i = CS.Lumeko.Modules.SubAppSys.StorageInfo() i.parent = "P" return i end)(),
                                  CS.Lumeko.Modules.SubAppSys.StorageData())
    Info = CS.Lumeko.Modules.SubAppSys.SubAppInfo
    Info.EntryScene = "Assets/X.scene"
    entry = Info.GetEntryScene("nope")
    files = CS.Lumeko.Modules.SubAppSys.ServerFileDownload()
    path = files:GetFilePath("a/b.txt")
    outside = files:GetFilePath("../x")
    idle = files:GetDownloadStatus("http://example.org/x")
    md5 = files:GetStringMD5("abc")
    S = CS.Lumeko.Modules.Interstitial.SceneInfo
    S.interstitialBgKey = ""
    heard = 0
    CS.Lumeko.Framework.App.SceneManager:onEnterTransitionFinish("+", function() heard = heard + 1 end)
  )");
  EXPECT_TRUE(True("ok"));
  // "{" is incomplete JSON, so the call reports false.
  EXPECT_FALSE(True("bad"));
  // A key that was never stored reads as an empty JSON object, not as nil.
  EXPECT_EQ(Eval("missing").As<std::string>(), "{}");
  // Merging child "C" with parent "P" into a new StorageData leaves two entries. The expression
  // reads Count if there is one and otherwise takes the Lua length.
  EXPECT_EQ(Eval("merged.storageInfos.Count or #merged.storageInfos").As<int>(), 2);
  EXPECT_EQ(Lumeko::SubAppSys::SubAppInfo::EntryScene, "Assets/X.scene");
  // An unknown module gives empty text; the EntryScene set just before is not used as a fallback.
  EXPECT_EQ(Eval("entry").As<std::string>(), "");
  EXPECT_EQ(Eval("path").As<std::string>(), "/tmp/lumeko-bindings-cache/ServerFiles_kv2/a/b.txt");
  EXPECT_EQ(Eval("outside").As<std::string>(), "");
  EXPECT_TRUE(True("idle"));
  EXPECT_EQ(Eval("md5").As<std::string>(), "900150983cd24fb0d6963f7d28e17f72");
  // An empty string set from Lua stays a set value and does not turn into nullopt.
  EXPECT_EQ(Lumeko::Modules::Interstitial::SceneInfo::interstitialBgKey, std::optional<std::string>(""));
  // Raised from C++, so the count shows that the event reaches a handler added in Lua, and reaches
  // it once.
  Lumeko::Framework::App::SceneManager::OnEnterTransitionFinish();
  EXPECT_EQ(Eval("heard").As<int>(), 1);
  // The valid entry is still stored after the rejected second call for "Far", so bad JSON does not
  // overwrite it. With nothing stored, value_or makes the search fail rather than throw.
  EXPECT_NE(prefs_->Get("child_package_list").value_or("").find(R"("name":"F")"), std::string::npos);
}

}  // namespace
