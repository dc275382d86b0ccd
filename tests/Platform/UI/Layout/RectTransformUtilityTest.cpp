// Screen points on rectangles: overlay (no camera), through an orthographic and a perspective camera,
// rotated rectangles, and casts that miss the plane.
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Screen.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/UI/Layout/RectTransformUtility.h"
#include "Platform/UI/RectTransform.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;
using RTU = Engine::UI::RectTransformUtility;

namespace {

// The base SetUp runs first and the screen size is set after it, so each test starts from 800 by
// 600 pixels. The centre, (400, 300), is where a cast through a camera leaves straight along its
// view direction.
class RectUtility : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Screen::SetResolution(800, 600);
  }
  // 100x50, pivot at the centre, at world (200, 100).
  RectTransform& Box() {
    // The object is created with a RectTransform as its transform, which is what makes the cast
    // below valid. With the pivot at the centre, local points inside run from (-50, -25) to (50,
    // 25).
    GameObject& go = GameObject::Create<RectTransform>("Box");
    auto* rt = static_cast<RectTransform*>(go.transform());
    rt->SetSizeDelta({100, 50});
    rt->SetPosition({200, 100, 0});
    return *rt;
  }
};

TEST_F(RectUtility, OverlayScreenPointsArePixels) {
  RectTransform& box = Box();
  struct Case {
    Vector2 screen;
    bool inside;
    Vector2 local;
  };
  // Without a camera the local point is the screen point minus (200, 100). The conversion succeeds
  // outside the rectangle too: (251, 100) gives (51, 0), and the separate containment check is
  // what says no.
  const Case cases[] = {
      {{210, 110}, true, {10, 10}},  {{150, 75}, true, {-50, -25}},  // the lower-left corner counts
      {{250, 125}, true, {50, 25}},  {{251, 100}, false, {51, 0}},
      {{200, 60}, false, {0, -40}},
  };
  for (const Case& c : cases) {
    Vector2 local;
    EXPECT_TRUE(RTU::ScreenPointToLocalPointInRectangle(box, c.screen, nullptr, local));
    EXPECT_NEAR(local.x, c.local.x, 1e-3);
    EXPECT_NEAR(local.y, c.local.y, 1e-3);
    EXPECT_EQ(RTU::RectangleContainsScreenPoint(box, c.screen, nullptr), c.inside) << c.screen.x << "," << c.screen.y;
  }
  // With no camera, world x and y are taken as pixels and the depth, 99, is dropped.
  Vector2 s = RTU::WorldToScreenPoint(nullptr, {12, 34, 99});
  EXPECT_EQ(s, (Vector2{12, 34}));

  // Scaled and rotated in the screen plane: local points follow the rectangle.
  box.SetLocalScale({2, 2, 1});
  // The quarter turn points local x up the screen and the scale halves distances, so 20 pixels
  // above the pivot is local (10, 0). Likewise 52 pixels to the left is 26 along local y, just
  // past the edge at 25.
  box.SetLocalEulerAngles({0, 0, 90});
  Vector2 local;
  ASSERT_TRUE(RTU::ScreenPointToLocalPointInRectangle(box, {200, 120}, nullptr, local));
  EXPECT_NEAR(local.x, 10, 1e-3);
  EXPECT_NEAR(local.y, 0, 1e-3);
  EXPECT_TRUE(RTU::RectangleContainsScreenPoint(box, {150, 100}, nullptr)) << "50 across is 25 along local y, within 25";
  EXPECT_FALSE(RTU::RectangleContainsScreenPoint(box, {148, 100}, nullptr));
}

TEST_F(RectUtility, CastsMissingThePlaneGiveFalseAndZero) {
  RectTransform& box = Box();
  box.SetLocalEulerAngles({0, 90, 0});  // edge-on to a cast along +z
  // The sevens are there to be overwritten: a failed cast must set its result to zero, not leave
  // the old value.
  Vector2 local{7, 7};
  Vector3 world{7, 7, 7};
  EXPECT_FALSE(RTU::ScreenPointToLocalPointInRectangle(box, {200, 100}, nullptr, local));
  EXPECT_EQ(local, (Vector2{0, 0}));
  EXPECT_FALSE(RTU::ScreenPointToWorldPointInRectangle(box, {200, 100}, nullptr, world));
  EXPECT_EQ(world, (Vector3{0, 0, 0}));
  EXPECT_FALSE(RTU::RectangleContainsScreenPoint(box, {200, 100}, nullptr));

  // Behind a camera that looks away from it.
  GameObject& camGo = GameObject::Create("Camera");
  auto& cam = camGo.AddComponent<Camera>();
  camGo.transform()->SetPosition({200, 100, 10});
  box.SetLocalEulerAngles({0, 0, 0});
  // The box faces the cast again, so the miss comes from direction alone: the ray starts at z 10
  // and runs along +z, while the plane lies at z 0.
  EXPECT_FALSE(RTU::ScreenPointToLocalPointInRectangle(box, {400, 300}, &cam, local));
}

TEST_F(RectUtility, CameraRoundTrips) {
  RectTransform& box = Box();
  box.SetPosition({1, 2, 0});
  box.SetLocalScale({0.01f, 0.01f, 1});  // 1 x 0.5 world units
  GameObject& camGo = GameObject::Create("Camera");
  auto& cam = camGo.AddComponent<Camera>();
  camGo.transform()->SetPosition({0, 0, -10});
  for (bool ortho : {true, false}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    cam.orthographic = ortho;
    // All three points lie within the half size of 50 by 25, the last one unit short of a corner.
    // (30, -20) becomes world (1.3, 1.8) before it is projected and cast back.
    for (Vector2 want : {Vector2{0, 0}, Vector2{30, -20}, Vector2{-49, 24}}) {
      Vector3 world = box.TransformPoint({want.x, want.y, 0});
      Vector2 screen = RTU::WorldToScreenPoint(&cam, world);
      Vector2 local;
      ASSERT_TRUE(RTU::ScreenPointToLocalPointInRectangle(box, screen, &cam, local));
      EXPECT_NEAR(local.x, want.x, 1e-2);
      EXPECT_NEAR(local.y, want.y, 1e-2);
      EXPECT_TRUE(RTU::RectangleContainsScreenPoint(box, screen, &cam));
    }
    // Local x 60 is world x 1.6, beyond the right edge at 1.5.
    Vector2 outside = RTU::WorldToScreenPoint(&cam, box.TransformPoint({60, 0, 0}));
    EXPECT_FALSE(RTU::RectangleContainsScreenPoint(box, outside, &cam));
  }
}

}  // namespace
