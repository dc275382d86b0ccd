// Interstitial scene changes on the demo against the fake host: capture or background, one real second
// (also at time scale 0), the ad request, the next scene and the callback.
#include <gtest/gtest.h>

#include "GameEngine/Modules/Internal/InterstitialAd/Runtime/SceneInfo.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Time.h"
#include "Platform/Render/Renderer.h"
#include "Platform/UI/Graphic.h"
#include "tests/GameEngine/Framework/Scripts/App/ScenesFixture.h"

using Lumeko::Modules::Interstitial::SceneInfo;
using Engine::SceneManagement::LoadSceneMode;

namespace {

// Steps the demo frame by frame through the _Interstitial scene. The fixture adds a Next scene and
// a Bg prefab to the demo's files, and a test asks for a scene through SceneInfo::LoadSceneAsync,
// then advances with Frames. ToInterstitial brings it to a known starting point, from which frame
// counts fall on either side of the one-second wait. The request's callback and captured texture
// are static members of SceneInfo, so the tests read them to see whether the request is still
// held. The last test uses the same fixture for asset tracking and never enters the interstitial.
class InterstitialTest : public Lumeko::Testing::ScenesFixture {
 protected:
  void SetUp() override {
    ScenesFixture::SetUp();
    Engine::Screen::SetResolution(32, 24);
    ASSERT_TRUE(Engine::Render::Renderer::Start());
    // The launch helper may fail with an ASSERT, which returns only from the helper itself; the
    // wrapper makes SetUp stop there too.
    ASSERT_NO_FATAL_FAILURE(LaunchDemo(WithAssets(DemoFiles(), {
        {"Next.scene", R"({"name":"Next","objects":[{"name":"NextRoot"}]})"},
        {"Bg.prefab", R"({"name":"Bg","objects":[{"name":"Background"}]})"},
    })));
  }
  void TearDown() override {
    // Reverse order of SetUp: the renderer stops while the base fixture is still up.
    Engine::Render::Renderer::Stop();
    ScenesFixture::TearDown();
  }
  // Counts the requests made so far, not those of one scene change, so a test that changes scene
  // twice expects 1 and then 2.
  std::size_t Ads() { return host_->RequestsTo("ad/showInterstitial").size(); }
  // Frames of `delta` raw seconds until the interstitial scene is on screen.
  void ToInterstitial(double delta = 1.0 / 60) {
    // Stops at the first frame on which the scene is active, so the frames a caller runs next are
    // counted from its appearance.
    for (int i = 0; i < 10 && Active() != "_Interstitial"; ++i) Frames(1, delta);
    ASSERT_EQ(Active(), "_Interstitial");
  }
  // Null when the manager object is absent, so tests assert the result before using it. It is
  // looked up anew on each call because a Single load replaces the scene that holds it.
  Engine::UI::Image* Image() {
    auto* go = Engine::GameObject::Find("InterstitialManager");
    return go ? go->GetComponent<Engine::UI::Image>() : nullptr;
  }
};

TEST_F(InterstitialTest, TheCaptureForOneRealSecondThenTheAdThenTheNextScene) {
  // Scale 0 runs second, from the Next scene the first pass ended in. A wait measured in scaled
  // time would never finish there.
  for (double scale : {1.0, 0.0}) {
    SCOPED_TRACE(scale);
    Engine::Time::SetTimeScale(static_cast<float>(scale));
    int called = 0;
    std::string sceneAtCall;
    SceneInfo::LoadSceneAsync("Assets/DemoGarden/Next.scene", LoadSceneMode::Single, true, [&] {
      ++called;
      sceneAtCall = Active();
    });
    ASSERT_NO_FATAL_FAILURE(ToInterstitial());
    Frames(1);
    ASSERT_TRUE(Image());
    ASSERT_TRUE(Image()->material()->mainTexture()) << "the capture is shown";
    EXPECT_EQ(Image()->color.r, 1);
    Frames(50);  // well under a second
    // The second pass already has the first pass's request in the log, so 1 here means that no new
    // ad was asked for yet.
    EXPECT_EQ(Ads(), scale == 1.0 ? 0u : 1u);
    EXPECT_EQ(Active(), "_Interstitial");
    // At 60 frames a second the 51 frames so far are 0.85 s, and these bring it to 71, about 1.18
    // s. The loop below then allows up to 10 more for the load.
    Frames(20);
    for (int i = 0; i < 10 && Active() != "Next"; ++i) Frames(1);
    EXPECT_EQ(Active(), "Next");
    EXPECT_EQ(Ads(), scale == 1.0 ? 1u : 2u);
    EXPECT_EQ(host_->RequestsTo("ad/showInterstitial").back().query, R"({"isLoading":false})");
    // The callback may come after the scene turns active; the extra frames also give a second,
    // unwanted call the chance to show.
    Frames(2);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(sceneAtCall, "Next");
    EXPECT_FALSE(SceneInfo::endCallback) << "dropped with the interstitial scene";
    EXPECT_FALSE(SceneInfo::screenTexture2D);
  }
  Engine::Time::SetTimeScale(1);
}

TEST_F(InterstitialTest, BackgroundKeys) {
  struct Case {
    const char* name;
    // Each case sets a key and expects no capture, even when the key yields no background. The
    // capture test sets no key.
    std::optional<std::string> key;
    bool background, capture;
  } cases[] = {
      {"a background key: no capture, the background once loaded", "Assets/DemoGarden/Bg.prefab", true, false},
      {"an empty key: neither", "", false, false},
      {"a key that loads nothing: nothing in its place", "Assets/DemoGarden/None.prefab", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SceneInfo::interstitialBgKey = c.key;
    bool called = false;
    SceneInfo::LoadSceneAsync("Assets/DemoGarden/Next.scene", LoadSceneMode::Single, true, [&] { called = true; });
    ASSERT_NO_FATAL_FAILURE(ToInterstitial());
    Frames(2);
    // Also checks the previous pass: a Background left over from the first case would be found
    // here and fail the second.
    EXPECT_EQ(Engine::GameObject::Find("Background") != nullptr, c.background);
    ASSERT_TRUE(Image());
    EXPECT_EQ(Image()->material()->mainTexture() != nullptr, c.capture);
    for (int i = 0; i < 90 && Active() != "Next"; ++i) Frames(1);
    EXPECT_EQ(Active(), "Next");
    Frames(1);
    EXPECT_TRUE(called);
    EXPECT_EQ(SceneInfo::interstitialBgKey, c.key) << "never cleared by the system";
  }
}

TEST_F(InterstitialTest, AdditiveNextSceneKeepsTheInterstitial) {
  int called = 0;
  SceneInfo::LoadSceneAsync("Assets/DemoGarden/Next.scene", LoadSceneMode::Additive, true, [&] { ++called; });
  ASSERT_NO_FATAL_FAILURE(ToInterstitial());
  // 75 frames are 1.25 s at 60 a second, enough for the wait and the load.
  Frames(75);
  EXPECT_TRUE(Engine::SceneManagement::SceneManager::GetSceneByName("Next").IsValid());
  EXPECT_EQ(Active(), "_Interstitial");
  EXPECT_EQ(called, 1);
  // A held endCallback does not mean the call is still due: it has already run once here.
  EXPECT_TRUE(SceneInfo::endCallback) << "the manager is alive and keeps the request";
  EXPECT_TRUE(SceneInfo::screenTexture2D);
}

TEST_F(InterstitialTest, AFailedNextSceneLeavesTheInterstitialAndCallsNothing) {
  bool called = false;
  SceneInfo::LoadSceneAsync("Assets/DemoGarden/Missing.scene", LoadSceneMode::Single, true, [&] { called = true; });
  ASSERT_NO_FATAL_FAILURE(ToInterstitial());
  Frames(80);
  EXPECT_EQ(Active(), "_Interstitial");
  // The ad is requested even though the next scene then fails to load, so a request is no sign
  // that the change succeeded.
  EXPECT_EQ(Ads(), 1u);
  EXPECT_FALSE(called);
}

}  // namespace

namespace {

// Tracked assets follow scenes by path: the address a scene was loaded by, lower-cased.
TEST_F(InterstitialTest, TrackedAssetsAreTaggedWithTheScenesPath) {
  using Lumeko::Modules::Addressable::AddressablesManager;
  AddressablesManager::Initialize();  // scripts call it; the launch does not
  ASSERT_NO_FATAL_FAILURE(Go("Assets/DemoGarden/Next.scene", "Next"));
  // No frame runs before the checks below: the asset is tracked as soon as it is requested, under
  // the address as written, while the scene path is lower-cased.
  AddressablesManager::LoadAssetAsync("Assets/DemoGarden/Bg.prefab", Engine::Assets::AssetKind::Prefab);
  const auto& tracked = AddressablesManager::assetHandles();
  ASSERT_TRUE(tracked.contains("Assets/DemoGarden/Bg.prefab"));
  EXPECT_EQ(tracked.at("Assets/DemoGarden/Bg.prefab")->scenePath(), "assets/demogarden/next.scene");
  EXPECT_EQ(AddressablesManager::activeScenePath(), "assets/demogarden/next.scene");
  // Leaving the scene releases its Follow assets, found by that path.
  ASSERT_NO_FATAL_FAILURE(Go("Assets/DemoGarden/Garden.scene", "Garden"));
  // An explicit call made after the scene change; the test does not show whether the change alone
  // releases anything.
  AddressablesManager::UnloadFollowSceneAssets();
  EXPECT_FALSE(AddressablesManager::assetHandles().contains("Assets/DemoGarden/Bg.prefab"));
}

}  // namespace
