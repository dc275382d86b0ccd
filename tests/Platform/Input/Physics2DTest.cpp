// 2D ray casts against boxes and turned polygons: hit points, normals, distances, order, masks, limits,
// rays that start inside, and casts that cannot hit.
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Core/GameObject.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Input/Physics2D.h"
#include "Platform/Input/PolygonCollider2D.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;

namespace {

class Physics2DTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // A 2x2 box at (5, 0) and a triangle (0,0) (2,0) (0,2) turned 90 degrees at (0, 5): it spans x -2..0.
    GameObject& box = GameObject::Create("Box");
    // The box covers x 4..6 and y -1..1, so the ray along the x axis enters it at (4, 0).
    box.transform()->SetPosition({5, 0, 0});
    box.AddComponent<BoxCollider2D>().size = {2, 2};
    GameObject& tri = GameObject::Create("Triangle");
    tri.transform()->SetPosition({0, 5, 0});
    tri.transform()->SetLocalEulerAngles({0, 0, 90});
    // In the world the corners are (0, 5), (0, 7) and (-2, 5). The long edge lies on y = x + 7, so
    // a ray at y = 6 meets it at x = -1, and its outward normal is (-1, 1) scaled to unit length.
    tri.AddComponent<PolygonCollider2D>().SetPoints({{0, 0}, {2, 0}, {0, 2}});
    GameObject& hidden = GameObject::Create("Hidden");
    hidden.SetLayer(2);  // "Ignore Raycast"
    hidden.transform()->SetPosition({10, 0, 0});
    hidden.AddComponent<BoxCollider2D>();
  }
};

TEST_F(Physics2DTest, CastsFindTheNearestEntry) {
  struct Case {
    const char* why;
    Vector2 origin, direction;
    float distance;
    int mask;
    const char* name;  // nullptr: no hit
    Vector2 point, normal;
  };
  const float inf = Physics2D::kInfinity;
  // A ray that starts inside reports its own origin, and a normal that points back against the
  // direction. The limit of 3.9 ends just before the box face at 4. With a mask of only layer 2
  // the ray passes the box and reaches the hidden one at 9.5.
  const Case cases[] = {
      {"box from the left", {0, 0}, {1, 0}, inf, Physics2D::kDefaultRaycastLayers, "Box", {4, 0}, {-1, 0}},
      {"box from above, direction not unit", {5.5f, 9}, {0, -3}, inf, Physics2D::kDefaultRaycastLayers, "Box", {5.5f, 1}, {0, 1}},
      {"turned triangle's long edge", {-3, 6}, {1, 0}, inf, Physics2D::kDefaultRaycastLayers, "Triangle", {-1, 6}, {-std::sqrt(0.5f), std::sqrt(0.5f)}},
      {"starting inside", {5, 0.5f}, {0, 1}, inf, Physics2D::kDefaultRaycastLayers, "Box", {5, 0.5f}, {0, -1}},
      {"too short", {0, 0}, {1, 0}, 3.9f, Physics2D::kDefaultRaycastLayers, nullptr, {}, {}},
      {"masked out layer 0", {0, 0}, {1, 0}, inf, 1 << 2, "Hidden", {9.5f, 0}, {-1, 0}},
      {"pointing away", {0, 0}, {-1, 0}, inf, Physics2D::kDefaultRaycastLayers, nullptr, {}, {}},
      {"no direction", {0, 0}, {0, 0}, inf, Physics2D::kDefaultRaycastLayers, nullptr, {}, {}},
      {"negative distance", {0, 0}, {1, 0}, -1, Physics2D::kDefaultRaycastLayers, nullptr, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    RaycastHit2D hit = Physics2D::Raycast(c.origin, c.direction, c.distance, c.mask);
    if (!c.name) {
      EXPECT_FALSE(hit);
      continue;
    }
    // Has to stop the test on a miss, as the lines below go through hit.collider.
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject()->name(), c.name);
    EXPECT_NEAR(hit.point.x, c.point.x, 1e-4);
    EXPECT_NEAR(hit.point.y, c.point.y, 1e-4);
    EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4);
    EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4);
    // Distance is in world units whatever the direction's length: the cast from (5.5, 9) along (0,
    // -3) gives 8, not 8 / 3.
    EXPECT_NEAR(hit.distance, (hit.point - c.origin).magnitude(), 1e-4);
    EXPECT_EQ(hit.transform(), hit.collider->transform());
  }
  // A mask of ~0 takes in every layer, so the hidden box is found as well. Hits come nearest
  // first, and fraction is the distance over the limit: 4 / 20 = 0.2.
  auto all = Physics2D::RaycastAll({0, 0}, {1, 0}, 20, ~0);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider->gameObject()->name(), "Box");
  EXPECT_FLOAT_EQ(all[0].fraction, 4.f / 20);
  EXPECT_EQ(all[1].collider->gameObject()->name(), "Hidden");
  EXPECT_EQ(Physics2D::OverlapPoint({-0.5f, 5.5f})->gameObject()->name(), "Triangle");
  EXPECT_EQ(Physics2D::OverlapPoint({10, 0}), nullptr) << "its layer is not in the default mask";
}

}  // namespace
