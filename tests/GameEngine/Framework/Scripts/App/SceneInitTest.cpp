// The per-scene start logic on the demo against the fake host: the banner across scene changes and the
// host's reports, the entry scene's welcome statuses, modules without ads, and the frame-rate overlay.
#include <gtest/gtest.h>

#include "Platform/Core/GameObject.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/UI/Canvas.h"
#include "tests/GameEngine/Framework/Scripts/App/ScenesFixture.h"

using Lumeko::Framework::App::SceneInit;
using Lumeko::SubAppSys::SubAppInfo;

namespace {

// Small scene documents, nearly all with just a SceneInit on their root, are launched and switched
// between, and the tests read the effects from the calls recorded by the fake host, the cached
// preferences, SceneInit's static flags and the log. A test builds its package with Files, reaches
// the entry scene "Garden" through LaunchDemo, and moves on with Go. The host's record keeps
// growing during a test, so expected counts and status strings are running totals, and the order
// of the scene changes matters.
const char* kInit = R"({"type":"Lumeko.Framework.App.SceneInit"})";
// The name serves for the scene and, with "Root" added, for its object: Scene("A") holds one
// object "ARoot". Text in `more` follows that object inside the array, so it must begin with a
// comma.
std::string Scene(const std::string& name, const std::string& init = kInit, const std::string& more = "") {
  return R"({"name":")" + name + R"(","objects":[{"name":")" + name + R"(Root","components":[)" + init + "]}" + more + "]}";
}

class SceneInitTest : public Lumeko::Testing::ScenesFixture {
 protected:
  // Replaces the demo's entry scene by a bare one with SceneInit and adds the scenes to visit. An
  // empty argument removes application.json from the package instead of writing an empty file.
  PackageFixture::Files Files(const std::string& applicationJson = R"({"DEBUG_MODULE":false})") {
    auto files = WithAssets(DemoFiles(), {
        {"Garden.scene", Scene("Garden")},
        {"A.scene", Scene("A")},
        {"B.scene", Scene("B")},
        {"Ig.scene", Scene("Ig", R"({"type":"Lumeko.Framework.App.SceneInit","isIgnoreAd":true})")},
        {"Fps.scene", Scene("Fps", R"({"type":"Lumeko.Framework.App.SceneInit","fpsPb":"Assets/DemoGarden/Fps.prefab"})",
                            R"(,{"name":"Main Camera","tag":"MainCamera","components":[{"type":"Engine.Camera"}]})")},
        {"Fps.prefab", R"({"name":"Fps","objects":[{"name":"FpsOverlay","rectTransform":{},"components":[{"type":"Engine.Canvas"}]}]})"},
    });
    if (applicationJson.empty()) files.erase("Kv2App/Config/application.json");
    else files["Kv2App/Config/application.json"] = applicationJson;
    return files;
  }
  std::size_t Calls(const std::string& method) { return HostCalls(method).size(); }
  // The frame after the call-in gives the report time to reach SceneInit before its flags are
  // read.
  void Banner(const std::string& text) {
    host_->SendCallIn("BANNER_SHOW_STATE", text);
    Frames(1);
  }
};

TEST_F(SceneInitTest, BannerAndWelcomeAcrossScenes) {
  // A failed ASSERT inside a helper leaves just that helper; this wrapper makes the test stop as
  // well.
  ASSERT_NO_FATAL_FAILURE(LaunchDemo(Files()));
  EXPECT_EQ(Statuses(), "012") << "GameStart on the first entry";
  EXPECT_EQ(Calls("addAd"), 0u) << "the entry scene asks for no banner";

  ASSERT_NO_FATAL_FAILURE(Go("Assets/DemoGarden/A.scene", "A"));
  EXPECT_EQ(Statuses(), "0123") << "IntoGame when the entry scene closes";
  EXPECT_EQ(Calls("addAd"), 1u);
  EXPECT_EQ(CacheValue("LK_STRING_HAS_AD"), "1");
  // The two flags differ here: a banner has been asked for, but the host has not yet reported one
  // showing.
  EXPECT_TRUE(SceneInit::isAddAd);
  EXPECT_FALSE(SceneInit::hasAd);
  EXPECT_EQ(CountLog(Engine::LogType::Log, "添加广告"), 1u);

  ASSERT_NO_FATAL_FAILURE(Go("Assets/DemoGarden/B.scene", "B"));
  // No report has arrived yet, so the request alone is enough for the closing scene to remove the
  // banner.
  EXPECT_EQ(Calls("removeAd"), 1u) << "the closing scene removes the banner";
  EXPECT_EQ(Calls("addAd"), 2u) << "the opening scene asks again";
  EXPECT_EQ(CacheValue("IS_IGNORE_NATIVE_AD"), "0");

  // Of these texts "0" alone means hidden; even "x" counts as showing. The list ends on a showing
  // banner, which is the state the next scene change starts from.
  struct Report {
    const char* text;
    bool shows;
  } reports[] = {{"0", false}, {"1", true}, {"0", false}, {"x", true}};
  for (const auto& r : reports) {
    SCOPED_TRACE(r.text);
    Banner(r.text);
    EXPECT_EQ(SceneInit::hasAd, r.shows);
    EXPECT_EQ(SceneInit::isAddAd, r.shows);
  }

  ASSERT_NO_FATAL_FAILURE(Go("Assets/DemoGarden/Garden.scene", "Garden"));
  EXPECT_EQ(Calls("removeAd"), 2u);
  EXPECT_EQ(Calls("addAd"), 2u);
  EXPECT_EQ(Statuses(), "01236") << "GoBackToHomePage on a later entry, never GameStart again";
  Banner("1");
  ASSERT_NO_FATAL_FAILURE(Go("Assets/DemoGarden/A.scene", "A"));
  EXPECT_EQ(Calls("removeAd"), 3u) << "the entry scene removes a banner that shows when it closes";
  EXPECT_EQ(Statuses(), "012363");
}

// Without the host's configuration the engine protocol is off: the welcome scene gets direct calls.
TEST_F(SceneInitTest, WithoutTheEngineProtocolTheWelcomeSceneGetsDirectCalls) {
  // This replaces the configuration reply set up by the fixture, and must come before the launch.
  host_->Reply("base/getAppConfig", std::nullopt);
  ASSERT_NO_FATAL_FAILURE(LaunchDemo(Files()));
  ASSERT_FALSE(Lumeko::App::Info::SupportEngineProtocol);
  ASSERT_NO_FATAL_FAILURE(Go("Assets/DemoGarden/A.scene", "A"));
  ASSERT_NO_FATAL_FAILURE(Go("Assets/DemoGarden/Garden.scene", "Garden"));
  // The three calls stand in for statuses 2, 3 and 6: first entry, leaving the entry scene and
  // coming back to it.
  EXPECT_EQ(Calls("initHomePage"), 1u);
  EXPECT_EQ(Calls("intoGame"), 1u);
  EXPECT_EQ(Calls("goBackToHomePage"), 1u);
  EXPECT_EQ(Statuses(), "01") << "no statuses of this logic";
}

// The module key is looked up as plain text within the blocked list, not compared id by id. That
// is why "A10" blocks "A1", and why an empty key is blocked by a list that names another module.
TEST_F(SceneInitTest, ModulesWithoutAds) {
  struct Case {
    const char* name;
    std::string blocked, current;
    bool ads;
  } cases[] = {
      {"not named", "X|Y", "A1", true},
      {"named", "X|A1|Y", "A1", false},
      {"a longer id blocks its prefix", "A10", "A1", false},
      {"an empty id is in every text", "X", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilding the fixture gives the case a fresh host record and fresh statics. The loop ends
    // after a SetUp, which the framework's own TearDown then matches.
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(LaunchDemo(Files()));
    // Both values are in place before A opens, since that is the scene whose banner request is
    // counted.
    Lumeko::Prefs::Preferences::GetPreferences("_CACHE_")->SetString("LK_NO_ADD_MODULES", c.blocked);
    SubAppInfo::CurrentModuleKey = c.current;
    ASSERT_NO_FATAL_FAILURE(Go("Assets/DemoGarden/A.scene", "A"));
    EXPECT_EQ(Calls("addAd"), c.ads ? 1u : 0u);
  }
}

// isIgnoreAd stops the request for a banner but not the handling of the host's reports, so hasAd
// still follows them.
TEST_F(SceneInitTest, IgnoredAdsStillTrackTheBanner) {
  ASSERT_NO_FATAL_FAILURE(LaunchDemo(Files()));
  ASSERT_NO_FATAL_FAILURE(Go("Assets/DemoGarden/Ig.scene", "Ig"));
  EXPECT_EQ(Calls("addAd"), 0u);
  EXPECT_EQ(CountLog(Engine::LogType::Log, "忽略广告"), 1u);
  Banner("1");
  EXPECT_TRUE(SceneInit::hasAd);
}

// A missing application.json shows the overlay, while a file that is there but lacks DEBUG_MODULE
// does not.
TEST_F(SceneInitTest, FrameRateOverlayByApplicationJson) {
  struct Case {
    const char* name;
    std::string json;
    bool overlay;
  } cases[] = {
      {"no application.json", "", true},
      {"DEBUG_MODULE true", R"({"DEBUG_MODULE":true})", true},
      {"DEBUG_MODULE false", R"({"DEBUG_MODULE":false})", false},
      {"no DEBUG_MODULE", R"({"other":1})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(LaunchDemo(Files(c.json)));
    ASSERT_NO_FATAL_FAILURE(Go("Assets/DemoGarden/Fps.scene", "Fps"));
    Frames(1);
    Engine::GameObject* overlay = Engine::GameObject::Find("FpsOverlay");
    EXPECT_EQ(overlay != nullptr, c.overlay);
    if (overlay) {
      auto* canvas = overlay->GetComponent<Engine::Canvas>();
      ASSERT_TRUE(canvas);
      EXPECT_EQ(canvas->worldCamera.Get(), Engine::Camera::main());
      // Without this check, two null cameras would pass the comparison above.
      EXPECT_NE(Engine::Camera::main(), nullptr);
    }
  }
}

TEST_F(SceneInitTest, TransitionEvents) {
  int enter = 0, exit = 0;
  using Lumeko::Framework::App::SceneManager;
  // This call is why the log counts two entries while the handler, added afterwards, runs once.
  SceneManager::OnEnterTransitionFinish();  // no handlers: only the log line
  // The handlers refer to locals of this test; the fixture's ResetStatics clears both events so
  // that they do not stay subscribed.
  SceneManager::onEnterTransitionFinish += [&] { ++enter; };
  SceneManager::onExitTransitionStart += [&] { ++exit; };
  SceneManager::OnEnterTransitionFinish();
  SceneManager::OnExitTransitionStart();
  SceneManager::OnExitTransitionStart();
  EXPECT_EQ(enter, 1);
  EXPECT_EQ(exit, 2);
  EXPECT_EQ(CountLog(Engine::LogType::Log, "=====OnEnterTransitionFinish======"), 2u);
  EXPECT_EQ(CountLog(Engine::LogType::Log, "=====OnExitTransitionStart======"), 2u);
}

}  // namespace
