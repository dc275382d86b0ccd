// Camera projection without drawing: world and screen points both ways, viewport points and rays for
// orthographic and perspective cameras (turned and moved too), the target texture's size, which camera
// is the main one, the order of all cameras, and post-render hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/RenderTexture.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;

namespace {

// Checks the camera's conversions between world, viewport and screen against pixel positions
// worked out by hand, then its rays, its place among other cameras, its render hooks and its copy.
// Make builds a camera with round numbers on the 200x100 screen set in SetUp, and ExpectNear
// compares points with a tolerance, as the conversions run in floats. A screen point carries its
// depth along the camera's forward axis in z, which lets a point go to the screen and back.
// Cameras stay in the scene until destroyed, so the looping tests remove theirs after each round.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class CameraTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The expected pixels rest on this size: the centre is (100, 50) and the view is twice as wide
    // as high.
    Screen::SetResolution(200, 100);
  }
  // Without arguments the camera stands at the origin and looks along +z. Both the orthographic
  // size and the field of view are set, whichever projection is in use. The returned reference is
  // valid as long as the game object lives.
  Camera& Make(bool orthographic, Vector3 position = {}, Vector3 euler = {}) {
    GameObject& go = GameObject::Create("Camera");
    go.transform()->SetPosition(position);
    go.transform()->SetEulerAngles(euler);
    auto& cam = go.AddComponent<Camera>();
    cam.orthographic = orthographic;
    cam.orthographicSize = 5;  // 10 pixels per unit on a 100-pixel-high screen
    cam.fieldOfView = 90;      // at distance d the view is 2d high
    return cam;
  }
};

TEST_F(CameraTest, WorldToScreenPointsOfBothProjections) {
  struct Case {
    const char* why;
    bool orthographic;
    Vector3 world, screen;
  } cases[] = {
      {"orthographic centre", true, {0, 0, 7}, {100, 50, 7}},
      {"orthographic: 10 px per unit, y up", true, {1, 2, 7}, {110, 70, 7}},
      {"orthographic ignores distance", true, {-3, -1, 100}, {70, 40, 100}},
      {"orthographic behind keeps its depth", true, {0, 0, -4}, {100, 50, -4}},
      {"perspective: top edge at distance 1", false, {0, 1, 1}, {100, 100, 1}},
      {"perspective: half as many px per unit twice as far", false, {2, 0, 2}, {150, 50, 2}},
      {"perspective: lower-left corner", false, {-6, -3, 3}, {0, 0, 3}},
  };
  // Orthographic (1, 2, 7) gives 100 + 1 * 10 = 110 and 50 + 2 * 10 = 70. In perspective (2, 0, 2)
  // sees a view 4 units high, so 25 pixels a unit, and lands at 100 + 2 * 25 = 150.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Camera& cam = Make(c.orthographic);
    ExpectNear(cam.WorldToScreenPoint(c.world), c.screen);
    ExpectNear(cam.ScreenToWorldPoint(c.screen), c.world);
    Vector3 vp = cam.WorldToViewportPoint(c.world);
    // Viewport points are screen points divided by the screen size, with the depth left as it is.
    ExpectNear(vp, {c.screen.x / 200, c.screen.y / 100, c.screen.z});
    ExpectNear(cam.ViewportToWorldPoint(vp), c.world);
    Object::DestroyImmediate(cam.gameObject());
  }
}

// A moved and turned camera: what lies along its forward axis is at the screen's centre, and points go
// to the screen and back unchanged.
TEST_F(CameraTest, AMovedAndTurnedCameraRoundTrips) {
  for (bool ortho : {true, false}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    // The turn of 90 degrees about y points the camera mostly along world x, so a depth taken from
    // world z would fail here.
    Camera& cam = Make(ortho, {3, -2, -10}, {20, 90, 0});
    Transform* t = cam.transform();
    ExpectNear(cam.WorldToScreenPoint(t->position() + t->forward() * 12), {100, 50, 12});
    for (Vector3 screen : {Vector3{0, 0, 1}, Vector3{37, 81, 4.5f}, Vector3{200, 100, 50}}) {
      Vector3 world = cam.ScreenToWorldPoint(screen);
      // The tolerance is doubled because the point has gone through two conversions in floats.
      ExpectNear(cam.WorldToScreenPoint(world), screen, 2e-3f);
      // The depth is the distance along the forward axis.
      EXPECT_NEAR(Vector3::Dot(world - t->position(), t->forward()), screen.z, 1e-3);
    }
    Object::DestroyImmediate(cam.gameObject());
  }
}

TEST_F(CameraTest, RaysStartOnTheNearPlaneAndPassThroughTheScreenPoint) {
  Camera& persp = Make(false, {1, 1, -5});
  persp.nearClipPlane = 0.5f;
  Ray centre = persp.ScreenPointToRay({100, 50, 0});
  // Rays begin on the near plane and not at the camera: -5 + 0.5 = -4.5.
  ExpectNear(centre.origin, {1, 1, -4.5f});
  ExpectNear(centre.direction, {0, 0, 1});
  Ray top = persp.ScreenPointToRay({100, 100, 0});
  // With a 90 degree field of view the top edge lies 45 degrees above the axis, so the ray rises
  // as much as it goes forward.
  ExpectNear(top.direction, Vector3{0, 1, 1}.normalized());
  // Any screen point: the ray reaches the world point at that screen point's depth.
  for (Vector3 s : {Vector3{10, 90, 3}, Vector3{150, 20, 8}}) {
    Ray r = persp.ScreenPointToRay(s);
    Vector3 target = persp.ScreenToWorldPoint(s);
    // The near-plane origin and the target lie on one line through the camera, so the direction
    // between them is the ray's, at whatever depth the target is.
    Vector3 toTarget = (target - r.origin).normalized();
    ExpectNear(toTarget, r.direction);
  }

  Camera& ortho = Make(true, {0, 0, -5}, {0, 90, 0});
  for (Vector3 s : {Vector3{0, 0, 0}, Vector3{150, 20, 0}}) {
    Ray r = ortho.ScreenPointToRay(s);
    ExpectNear(r.direction, ortho.transform()->forward());  // parallel rays
    // The origin is the pixel's own point on the near plane, so orthographic rays differ in where
    // they start and not in direction.
    ExpectNear(r.origin, ortho.ScreenToWorldPoint({s.x, s.y, ortho.nearClipPlane}));
  }
}

TEST_F(CameraTest, ATargetTextureSetsThePixelSize) {
  Camera& cam = Make(true);
  cam.targetTexture = std::make_shared<RenderTexture>(64, 32);
  EXPECT_EQ(cam.pixelWidth(), 64);
  EXPECT_EQ(cam.pixelHeight(), 32);
  EXPECT_FLOAT_EQ(cam.aspect(), 2);
  // An orthographic size of 5 shows 10 units over 32 pixels, so 3.2 pixels a unit, counted from
  // the texture's centre (32, 16).
  ExpectNear(cam.WorldToScreenPoint({1, 1, 2}), {32 + 3.2f, 16 + 3.2f, 2});
  cam.targetTexture.reset();
  // Dropping the texture brings the screen's size back at once, with nothing else to call.
  EXPECT_EQ(cam.pixelWidth(), 200);
}

TEST_F(CameraTest, TheMainCameraAndTheOrderOfAll) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera& first = Make(true);
  first.depth = 5;
  Camera& tagged = Make(true);
  tagged.depth = -1;
  Camera& off = Make(true);
  // The lowest depth of all, so this camera would head the list below if disabled ones were
  // counted.
  off.depth = -10;
  off.SetEnabled(false);
  Camera& last = Make(true);
  last.depth = 5;
  // The tagged camera-to-be has the lower depth, yet the first one made is chosen: without a tag,
  // creation order decides and depth plays no part.
  EXPECT_EQ(Camera::main(), &first) << "no tag: the first enabled camera";
  tagged.gameObject()->SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), &tagged);
  tagged.gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), &first) << "a tagged camera on an inactive object does not count";
  tagged.gameObject()->SetActive(true);
  // The depths are -1, 5 and 5. The last two tie and keep the order in which they were made, and
  // the disabled camera is left out.
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{&tagged, &first, &last})) << "by depth, equal depths in order";
}

TEST_F(CameraTest, RenderOnDemandAndPostRenderHooks) {
  Camera& cam = Make(true);
  cam.SetEnabled(false);
  std::vector<Camera*> rendered;
  Camera::SetRenderHook([&](Camera& c) { rendered.push_back(&c); });
  cam.Render();
  // Takes the hook out again, as it is static and refers to a local vector of this test.
  Camera::SetRenderHook(nullptr);
  cam.Render();  // no drawing installed: nothing happens
  EXPECT_EQ(rendered, (std::vector<Camera*>{&cam})) << "a disabled camera draws on demand";

  std::vector<int> calls;
  // Declared ahead of the hook and captured by reference, because the id is known only after
  // AddPostRender returns. A captured copy would still hold 0 when the hook runs.
  std::uint64_t once = 0;
  once = cam.AddPostRender([&](Camera& c) {
    calls.push_back(1);
    c.RemovePostRender(once);
  });
  cam.AddPostRender([&](Camera&) {
    calls.push_back(2);
    // The exception must stay within this hook: the third one still runs, and RunPostRender
    // returns normally.
    throw std::runtime_error("hook failed");
  });
  cam.AddPostRender([&](Camera&) { calls.push_back(3); });
  cam.RunPostRender();
  cam.RunPostRender();
  // The first run gives 1, 2, 3 although hook 1 leaves the list while it is being run. The second
  // gives 2, 3, as a throwing hook stays registered.
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 2, 3})) << "a hook removing itself, a throwing one logged";
  EXPECT_EQ(CountLog(LogType::Exception, "hook failed"), 2u);
}

TEST_F(CameraTest, InstantiateCopiesTheCamera) {
  Camera& cam = Make(false);
  cam.backgroundColor = Color(0.1f, 0.2f, 0.3f, 1);
  cam.clearFlags = CameraClearFlags::Depth;
  cam.fieldOfView = 30;
  cam.nearClipPlane = 2;
  cam.farClipPlane = 40;
  cam.depth = 3;
  cam.cullingMask = 1 << 5;
  cam.targetTexture = std::make_shared<RenderTexture>(8, 8);
  cam.SetEnabled(false);
  GameObject& copy = Object::Instantiate(*cam.gameObject());
  auto* c = copy.GetComponent<Camera>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->backgroundColor, cam.backgroundColor);
  EXPECT_EQ(c->clearFlags, CameraClearFlags::Depth);
  EXPECT_FALSE(c->orthographic);
  EXPECT_EQ(c->fieldOfView, 30);
  EXPECT_EQ(c->nearClipPlane, 2);
  EXPECT_EQ(c->farClipPlane, 40);
  EXPECT_EQ(c->depth, 3);
  EXPECT_EQ(c->cullingMask, 1 << 5);
  // Equal pointers: the copy draws into the same texture, not into a duplicate.
  EXPECT_EQ(c->targetTexture, cam.targetTexture);
  EXPECT_FALSE(c->enabled());
  // Instantiate must not report any component of this object as one it could not copy.
  EXPECT_EQ(CountLog(LogType::Warning, "has no copy"), 0u);
}

}  // namespace
