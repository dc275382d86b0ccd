// Sub-app switches on the demo package against the fake host, with the renderer drawing every frame:
// which entry scene comes up, the order of releases and stamps, the Lua environment restarted once,
// "ON_ENTER_SUBMODULE" after the entry scene, and the capture shown pixel for pixel.
#include <gtest/gtest.h>

#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppData.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppSysUtility.h"
#include "GameEngine/Framework/Scripts/App/SceneInit.h"
#include "GameEngine/Modules/Internal/InterstitialAd/Runtime/SceneInfo.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/SubAppTransition.h"
#include "Platform/Core/Screen.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Render/Renderer.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"
#include "tests/GameEngine/Framework/Scripts/App/LaunchFixture.h"
#include "tests/Support/FakeHost/FakeHostPrefs.h"
#include "tests/Support/Files/Files.h"

namespace fs = std::filesystem;
using Lumeko::Framework::App::InitializationScene;
using Lumeko::SubAppSys::StorageData;
using Lumeko::SubAppSys::SubAppInfo;
using Lumeko::SubAppSys::SubAppSysUtility;
using Engine::SceneManagement::SceneManager;
using Lumeko::Modules::EventListener::CustomEventListener;
using Lumeko::Modules::EventListener::EventHandler;

namespace {

// An installed (downloaded) module "Far" in the data folder: one entry scene of its own.
void InstallFar(const fs::path& data) {
  // Launch writes this tree after Open and before the launch begins, so "Far" is already on disk
  // when the game first runs. The folder name is the module id that a test passes to
  // LoadModuleAsync.
  fs::path root = data / "Kv2App" / "Far";
  auto write = [](const fs::path& p, const std::string& s) { Lumeko::Tests::WriteFile(p, s); };
  // There is a single entry, so a switch that gives no entry scene must resolve to Far.scene.
  write(root / "entries.json", R"([{"label":"Far","resKey":"Assets/Far/Far.scene","options":{}}])");
  write(root / "app.version.json", R"({"VersionCode":"1.0.0","KeyHashs":[{"Key":"base","FileHash":"x"}]})");
  // The scene key here, the resKey in entries.json and the path below scenes.bundle are one and
  // the same string, and the scene's "deps" names the bundle's id. Change them together, or the
  // entry scene can't be found.
  write(root / "catalog_ab.json",
        R"({"locatorId":"Far","providers":["AssetBundleProvider","BundledAssetProvider","SceneProvider"],"locations":[)"
        R"({"keys":["#Far#/scenes.bundle"],"id":"#Far#/scenes.bundle","provider":"AssetBundleProvider","type":"Object","data":"AssetBundleRequestOptions"},)"
        R"({"keys":["Assets/Far/Far.scene"],"id":"Assets/Far/Far.scene","provider":"SceneProvider","type":"Scene","deps":["#Far#/scenes.bundle"]}]})");
  write(root / "scenes.bundle/Assets/Far/Far.scene", R"({"name":"Far","objects":[{"name":"FarRoot"}]})");
  write(root / "LuaScripts/App/Main.lua", "local App = {} function App.Start() CS.Engine.Debug.Log('Far.Start') end return App");
}

// Fixture for a switch out of a running demo. A test calls Launch, starts the switch with
// LoadModuleAsync, lets RunSwitch play the frames, and then reads the active scene, the recorded
// events, the log and the stored module list.
class SwitchTest : public Lumeko::Testing::LaunchFixture {
 protected:
  // The base set-up comes first because the fake prefs are built on host_. The resolution is set
  // before the renderer starts, so captures are 48x32.
  void SetUp() override {
    LaunchFixture::SetUp();
    prefs_ = std::make_unique<Engine::Android::Testing::FakeHostPrefs>(*host_);
    Engine::Screen::SetResolution(48, 32);
    ASSERT_TRUE(Engine::Render::Renderer::Start());
    // Switches runs SetUp several times on one fixture object, so the events of the case before
    // would still be in the list.
    entered_.clear();
    // The active scene is noted at the moment of dispatch, as in "DemoRiver@River". An event sent
    // before the entry scene was up would therefore carry another scene's name. A missing key is
    // recorded as empty text.
    CustomEventListener::AddEventListener("ON_ENTER_SUBMODULE", EventHandler::Make([this](const auto& key) {
      entered_.push_back(key.value_or("") + "@" + SceneManager::GetActiveScene().name());
    }), true);
  }
  void TearDown() override {
    Engine::Render::Renderer::Stop();
    LaunchFixture::TearDown();
  }
  // The current key, the entry scene and the capture are statics of SubAppInfo and outlive a
  // fixture object. Without these resets one test would start from the module the last one ended
  // in.
  void ResetStatics() override {
    LaunchFixture::ResetStatics();
    SubAppInfo::ResetForTests();
    Lumeko::Framework::App::SceneInit::ResetForTests();
    Lumeko::Modules::Interstitial::SceneInfo::ResetForTests();
    Lumeko::App::BundleSubAppData::ResetForTests();
  }
  // The demo launched and its entry scene "Garden" active; optionally with "Far" installed first.
  void Launch(PackageFixture::Files files, bool withFar = false) {
    // Far's files go in between Open and the launch.
    Open(files);
    if (withFar) InstallFar(Engine::Application::persistentDataPath());
    InitializationScene::CreateNow();
    Action("LoadGame");
    Action("StartGame");
    RunLaunchToItsEnd();
    // The entry scene may become active some frames after the launch has ended, so up to 20 more
    // are played, stopping at the first one that shows "Garden".
    for (int i = 0; i < 20 && SceneManager::GetActiveScene().name() != "Garden"; ++i) Frames(1);
    // A failed ASSERT here leaves Launch but not the test that called it, which is why callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "Garden");
    // The launch logs are dropped so that later counts, such as one "GameBase.Start", cover the
    // switch alone.
    ClearLog();
  }
  // Frames until the switch's event was heard or the display sits on "_ModuleSwitch" long enough.
  void RunSwitch(int limit = 300) {
    // The count is taken at the call, so a second RunSwitch in the same test waits for a new
    // event. When none comes, all the frames are played and the method returns without failing;
    // the caller has to check the outcome.
    std::size_t before = entered_.size();
    for (int i = 0; i < limit && entered_.size() == before; ++i) Frames(1);
  }
  std::size_t Logged(const std::string& text) { return CountLog(Engine::LogType::Log, text); }
  // One "key@scene" text for each event heard, in order of arrival. RunSwitch watches its size.
  std::vector<std::string> entered_;
  std::unique_ptr<Engine::Android::Testing::FakeHostPrefs> prefs_;
};

TEST_F(SwitchTest, Switches) {
  // next and entry go straight to LoadModuleAsync, and far decides whether "Far" is installed
  // before the launch.
  struct Case {
    const char* name;
    std::string next, entry;
    bool far;
    const char* scene;  // the active scene at the end ("_ModuleSwitch" when the switch stopped)
    bool enters;
  } cases[] = {
      {"empty entry scene: the first entry", "DemoRiver", "", false, "River", true},
      {"a given entry scene", "DemoRiver", "Assets/DemoRiver/Pond.scene", false, "Pond", true},
      {"the current module again", "DemoGarden", "", false, "Garden", true},
      {"a downloaded module", "Far", "", true, "Far", true},
      {"a module that is nowhere", "Nowhere", "", false, "_ModuleSwitch", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // gtest has already run SetUp once for this test, and will run TearDown once after it. Tearing
    // down first and setting up again keeps the pairs balanced and gives each case a fresh host
    // and engine.
    TearDown();
    SetUp();
    auto files = DemoFiles();
    // River stands first and Pond second, so an empty entry scene must give River, and reaching
    // Pond proves that the given entry scene was used.
    files["Kv2App/DemoRiver/entries.json"] =
        R"([{"label":"River","resKey":"Assets/DemoRiver/River.scene","options":{"Modules":["DemoGarden"]}},)"
        R"({"label":"Pond","resKey":"Assets/DemoRiver/Pond.scene","options":{}}])";
    // Both scenes need a location of their own here, and both depend on the one bundle.
    files["Kv2App/DemoRiver/catalog_ab.json"] =
        R"({"locatorId":"DemoRiver","providers":["AssetBundleProvider","BundledAssetProvider","SceneProvider"],"locations":[)"
        R"({"keys":["#DemoRiver#/scenes.bundle"],"id":"#DemoRiver#/scenes.bundle","provider":"AssetBundleProvider","type":"Object","data":"AssetBundleRequestOptions"},)"
        R"({"keys":["Assets/DemoRiver/River.scene"],"id":"Assets/DemoRiver/River.scene","provider":"SceneProvider","type":"Scene","deps":["#DemoRiver#/scenes.bundle"]},)"
        R"({"keys":["Assets/DemoRiver/Pond.scene"],"id":"Assets/DemoRiver/Pond.scene","provider":"SceneProvider","type":"Scene","deps":["#DemoRiver#/scenes.bundle"]}]})";
    // Only Pond's document has to be added; River's comes with DemoFiles, as the last test of this
    // suite reaches River without adding anything.
    files["Kv2App/DemoRiver/scenes.bundle/Assets/DemoRiver/Pond.scene"] = R"({"name":"Pond","objects":[{"name":"PondRoot"}]})";
    ASSERT_NO_FATAL_FAILURE(Launch(files, c.far));
    SubAppInfo::LoadModuleAsync(c.next, c.entry);
    RunSwitch();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), c.scene);
    // This holds for the failing case as well: the key has moved to "Nowhere" although no scene of
    // that module comes up.
    EXPECT_EQ(SubAppInfo::CurrentModuleKey, c.next);
    if (c.enters) {
      ASSERT_EQ(entered_.size(), 1u);
      EXPECT_EQ(entered_[0], c.next + "@" + c.scene) << "dispatched once the entry scene is loaded";
      // One dispose and one start since Launch cleared the log mean the Lua side was restarted
      // once, even when the module switched to is the current one.
      EXPECT_EQ(Logged("GameBase.Dispose"), 1u);
      EXPECT_EQ(Logged("GameBase.Start"), 1u);
      // Without an argument the lookup is made for the current module, which is now c.next. An
      // unknown id gives empty text, not an error.
      EXPECT_EQ(SubAppInfo::GetEntryScene(), SubAppInfo::GetEntryScene(c.next));
      EXPECT_EQ(SubAppInfo::GetEntryScene("Unknown"), "");
    } else {
      // RunSwitch has played its full 300 frames by now without hearing the event.
      EXPECT_TRUE(entered_.empty());
      EXPECT_EQ(CountLog(Engine::LogType::Exception, "Nowhere"), 1u) << "the error names the id";
      EXPECT_EQ(Logged("GameBase.Start"), 0u);
      EXPECT_EQ(SubAppInfo::EntryScene, "") << "no entry scene was asked for";
    }
    // Built-in modules get no stamps; the downloaded one is stamped as entered.
    auto list = StorageData::FromJsonText(prefs_->Get(SubAppSysUtility::CHILD_PACKAGE_LIST).value_or(""));
    if (c.far) {
      ASSERT_EQ(list.storageInfos.size(), 1u);
      EXPECT_EQ(list.storageInfos[0].id, "Far");
      EXPECT_EQ(list.storageInfos[0].isOpen, "1");
      EXPECT_FALSE(list.storageInfos[0].timestamp.empty());
    } else {
      // For "Nowhere" the list may or may not hold a record, so that case passes either way; the
      // built-in modules must leave it empty.
      EXPECT_TRUE(list.storageInfos.empty() || c.next == "Nowhere");
    }
  }
}

TEST_F(SwitchTest, LeavingADownloadedModuleStampsItsExitBeforeTheKeyChanges) {
  ASSERT_NO_FATAL_FAILURE(Launch(DemoFiles(), true));
  SubAppInfo::LoadModuleAsync("Far", "");
  RunSwitch();
  ASSERT_EQ(SceneManager::GetActiveScene().name(), "Far");
  // The old catalog goes with the old sub-app; "Far" needs no other module's.
  EXPECT_FALSE(Lumeko::Modules::Addressable::CatalogKit::catalogDic().contains("DemoGarden"));
  std::vector<std::string> exits;
  // The route is taken over after "Far" has been entered, so its entry stamp is not among the
  // recorded writes. Each record begins with the key that was current when the write arrived.
  host_->OnRoute("base/setSharedPreferences", [&](const FakeHost::Request& r) -> std::optional<std::string> {
    exits.push_back(SubAppInfo::CurrentModuleKey.value_or("") + ":" + r.query);
    return R"({"status":1,"message":"","data":""})";
  });
  SubAppInfo::LoadModuleAsync("DemoGarden", "");
  RunSwitch();
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Garden");
  // Leaving "Far" writes once, and entering the built-in "DemoGarden" adds no write of its own.
  ASSERT_EQ(exits.size(), 1u);
  // Four characters cover "Far:". Had the key changed first, the record would begin with "Demo".
  EXPECT_EQ(exits[0].substr(0, 4), "Far:") << "the key is still the old one while its exit is stamped";
  // The list travels as JSON text inside another JSON text, so its quotes arrive escaped. The raw
  // string therefore holds real backslashes.
  EXPECT_NE(exits[0].find(R"(\"isOpen\":\"0\")"), std::string::npos) << exits[0];
}

TEST_F(SwitchTest, ACorruptModuleListStopsNoSwitch) {
  ASSERT_NO_FATAL_FAILURE(Launch(DemoFiles(), true));
  // This is valid JSON of the wrong shape. It is set after the launch and before the switch, so
  // the switch itself has to cope with it.
  prefs_->Set(SubAppSysUtility::CHILD_PACKAGE_LIST, R"({"not":"a list"})");
  SubAppInfo::LoadModuleAsync("Far", "");
  RunSwitch();
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Far");
  ASSERT_EQ(entered_.size(), 1u);
  // The value that could not be read as a list is left as it was, neither repaired nor overwritten
  // with a new stamp.
  EXPECT_EQ(prefs_->Get(SubAppSysUtility::CHILD_PACKAGE_LIST), R"({"not":"a list"})");
}

TEST_F(SwitchTest, TheFirstFrameOfTheSwitchSceneIsTheOldScenesLastFrame) {
  ASSERT_NO_FATAL_FAILURE(Launch(DemoFiles()));
  // Something to see in the old scene: a coloured camera and a half-transparent image.
  Engine::GameObject::Create("Main Camera").AddComponent<Engine::Camera>().backgroundColor = Engine::Color(0.1f, 0.6f, 0.3f, 1);
  Engine::GameObject& canvas = Engine::GameObject::Create<Engine::RectTransform>("Canvas");
  canvas.AddComponent<Engine::Canvas>();
  Engine::GameObject& img = Engine::GameObject::Create<Engine::RectTransform>("Img");
  img.transform()->SetParent(canvas.transform(), false);
  static_cast<Engine::RectTransform*>(img.transform())->SetSizeDelta({20, 10});
  // With alpha 0.6 the image's pixels are a blend with the camera's background, so the comparison
  // covers mixed colours as well as flat ones.
  img.AddComponent<Engine::UI::Image>().color = Engine::Color(1, 0.2f, 0.9f, 0.6f);
  Frames(1);
  SubAppInfo::LoadModuleAsync("DemoRiver", "");
  // The load of "_ModuleSwitch" happens at the end of a frame the old scene was drawn in; the frame after
  // it is the switch scene's first.
  std::vector<std::uint8_t> last, first;
  for (int i = 0; i < 20 && first.empty(); ++i) {
    // Read before the frame, this tells whose frame comes next. Say frame 3 loads the switch
    // scene: the flag is false before it and the name matches after it, so "last" is read. Before
    // frame 4 the flag is true, so "first" is read and the loop ends.
    bool switching = SceneManager::GetActiveScene().name() == "_ModuleSwitch";
    Frames(1);
    if (switching) {
      ASSERT_TRUE(Engine::Render::Renderer::ReadScreen(0, 0, 48, 32, first));
    } else if (SceneManager::GetActiveScene().name() == "_ModuleSwitch") {
      ASSERT_TRUE(Engine::Render::Renderer::ReadScreen(0, 0, 48, 32, last));
    }
  }
  ASSERT_FALSE(last.empty());
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, last);
  // 48 * 32 pixels of four bytes make 6144 bytes. Two captures of nothing but zeros would also be
  // equal, so the match above needs this check beside it.
  std::vector<std::uint8_t> black(48 * 32 * 4, 0);
  EXPECT_NE(first, black);
  EXPECT_FALSE(SubAppInfo::ScreenTexture2D) << "cleared once shown";
  // The loop above stopped in the switch scene's first frame; the rest of the switch is played
  // here.
  RunSwitch();
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "River");
}

}  // namespace
