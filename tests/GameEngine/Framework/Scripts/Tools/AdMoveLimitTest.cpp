// Movement limits on a 1200x600 screen (one margin unit is one pixel) seen by an orthographic camera of
// size 3 at the origin (100 pixels a world unit): the banner spans x 279..921 and y 516..600 pixels.
#include <gtest/gtest.h>

#include "GameEngine/Framework/Scripts/App/SceneInit.h"
#include "GameEngine/Framework/Scripts/Tools/AdMoveLimit.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Input/Collider2D.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;
using Lumeko::Framework::App::SceneInit;
using Lumeko::Framework::Tools::AdMoveLimit;

namespace {

// Checks where a movement-limited object ends up when it is asked to go somewhere, with and
// without the banner. The fixture fixes the screen and camera so that the visible world spans x
// -6..6 and y -3..3. A test configures the component, calls Init, runs a frame so that the limits
// take effect, then moves the object and reads its transform back. The banner switch is static and
// outlives a test, so it is cleared on both sides of each one.
class AdMoveLimitTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    SceneInit::hasAd = false;
    Screen::SetResolution(1200, 600);
    GameObject& cam = GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>().orthographicSize = 3;
  }
  void TearDown() override {
    SceneInit::hasAd = false;
    EngineFixture::TearDown();
  }
  AdMoveLimit& Limited(bool banner, bool limitRect = true, float marginRight = 0, float marginTop = 0) {
    SceneInit::hasAd = banner;
    GameObject& go = GameObject::Create("piece");
    auto& limit = go.AddComponent<AdMoveLimit>();
    limit.isLimitRect = limitRect;
    limit.marginRight = marginRight;
    limit.marginTop = marginTop;
    limit.Init();
    // EXPECT is used because ASSERT needs a function that returns void. The check must come before
    // Frames, while the initialisation is still pending.
    EXPECT_FALSE(limit.hasInit()) << "initialised only after the next fixed step";
    Frames(1);
    EXPECT_TRUE(limit.hasInit());
    return limit;
  }
  static Vector2 Moved(AdMoveLimit& limit, float x, float y) {
    limit.SetPosition(x, y);
    Vector3 p = limit.transform()->position();
    return {p.x, p.y};
  }
};

constexpr float kBelowBanner = 1.66f;  // (516 - 300) / 100 - half the object's height

void ExpectNear(Vector2 got, Vector2 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
}

TEST_F(AdMoveLimitTest, BannerCutsItsRectangleOut) {
  // The centre of the 1x1 piece may range over x -5.5..5.5 and y -2.5..2.5. The banner's world
  // span of -3.21..3.21 grows by half the piece to -3.71..3.71, so x -5 and 5 fall in the side
  // strips and may rise to 2.5, while x 0 must stay at or below 1.66.
  struct Case {
    const char* name;
    bool banner, limitRect;
    float marginTop;
    Vector2 to, expect;
  } cases[] = {
      {"limit rect: into the banner, placed below it", true, true, 0, {0, 3}, {0, kBelowBanner}},
      {"strips: beside the banner, up to the top edge", true, false, 0, {-5, 3}, {-5, 2.5f}},
      {"strips: under the banner, still below it", true, false, 0, {0, 3}, {0, kBelowBanner}},
      {"right strip mirrors the left", true, false, 0, {5, 3}, {5, 2.5f}},
      {"no banner: the whole margin rectangle", false, true, 0, {0, 3}, {0, 2.5f}},
      {"a top margin of 84 already clears the banner", true, true, 84, {0, 3}, {0, 1.66f}},
      {"on an edge counts as inside", true, true, 0, {-5.5f, kBelowBanner}, {-5.5f, kBelowBanner}},
      {"outside to the left", false, true, 0, {-9, 0}, {-5.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdMoveLimit& limit = Limited(c.banner, c.limitRect, 0, c.marginTop);
    ExpectNear(Moved(limit, c.to.x, c.to.y), c.expect);
    Object::DestroyImmediate(limit.gameObject());
  }
}

TEST_F(AdMoveLimitTest, AWideRightMarginAddsNoInvertedStrip) {
  // Right margin 400 pixels: the area below the banner ends at x 1.5, left of where the right strip
  // would begin (3.71); an inverted strip there would have its centre under the banner.
  AdMoveLimit& limit = Limited(true, false, 400);
  ASSERT_EQ(limit.limitArea().size(), 2u) << "below the banner and the left strip only";
  // The right limit is (1200 - 400 - 600) / 100 - 0.5 = 1.5. A strip running from 3.71 back to 1.5
  // would be centred at 2.605, so a move to 2.6 aims almost exactly at it.
  Vector2 p = Moved(limit, 2.6f, 3);
  ExpectNear(p, {1.5f, kBelowBanner});
  const Bounds& banner = limit.bannerBounds();
  EXPECT_FALSE(p.x > banner.min().x && p.x < banner.max().x && p.y + 0.5f > banner.min().y) << "not under the banner";
}

TEST_F(AdMoveLimitTest, BannerChangesAfterInitAreSeenAtTheNextMove) {
  AdMoveLimit& limit = Limited(false);
  ExpectNear(Moved(limit, 0, 3), {0, 2.5f});
  // No Init follows the switch; the move itself has to notice the change, in both directions.
  SceneInit::hasAd = true;
  ExpectNear(Moved(limit, 0, 3), {0, kBelowBanner});
  SceneInit::hasAd = false;
  ExpectNear(Moved(limit, 0, 3), {0, 2.5f});
}

TEST_F(AdMoveLimitTest, BoundingBoxFromTheColliderOrTheSize) {
  GameObject& go = GameObject::Create("boxed");
  go.AddComponent<BoxCollider2D>().size = {2, 2};
  auto& limit = go.AddComponent<AdMoveLimit>();
  limit.Init();
  Frames(1);
  ExpectNear(Moved(limit, 9, 0), {5, 0});  // half the collider's width off the edge
  // The second Init replaces the limits of the first: the right bound goes from 6 - 1 = 5 to 6 -
  // 0.5 = 5.5.
  limit.Init(true);
  Frames(1);
  ExpectNear(Moved(limit, 9, 0), {5.5f, 0});  // ignoring the collider: the size of (1, 1)
}

TEST_F(AdMoveLimitTest, InitOnAnInactiveObjectLeavesItUnlimited) {
  GameObject& go = GameObject::Create("asleep");
  auto& limit = go.AddComponent<AdMoveLimit>();
  // The object is already inactive when Init is called, and waking it later does not resume the
  // initialisation, so the move passes through unchanged.
  go.SetActive(false);
  limit.Init();
  go.SetActive(true);
  Frames(2);
  EXPECT_FALSE(limit.hasInit());
  ExpectNear(Moved(limit, 40, 40), {40, 40});
}

TEST_F(AdMoveLimitTest, TooLargeAnObjectIsKeptOnTheCentreLine) {
  GameObject& go = GameObject::Create("huge");
  auto& limit = go.AddComponent<AdMoveLimit>();
  // Half of 20 is 10, so the x range would run from -6 + 10 = 4 to 6 - 10 = -4; with the bounds
  // crossed, the object is held at their middle, 0.
  limit.size = {20, 1};
  limit.Init();
  Frames(1);
  ExpectNear(Moved(limit, 3, 0), {0, 0});
}

}  // namespace
