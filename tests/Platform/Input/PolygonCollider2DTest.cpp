// The polygon collider: paths with holes filled even-odd by GLU (triangle areas add up to the outline
// minus its holes, every triangle inside the shape), overlap tests through the transform, path
// editing errors, and the joint data components copied by registered type.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/Registration/ComponentTypes.h"
#include "Platform/Input/Physics2DTypes.h"
#include "Platform/Input/PolygonCollider2D.h"
#include "Platform/Input/SpringJoint2D.h"
#include "Platform/Log/Debug.h"
#include "Platform/Text/ArgumentException.h"

namespace {

using namespace Engine;
using Path = PolygonCollider2D::Path;

class PolygonCollider2DTest : public ::testing::Test {
 protected:
  void SetUp() override { PlayerLoop::ResetEngine(); }
  void TearDown() override { PlayerLoop::ResetEngine(); }
};

double PathArea(const Path& p) {
  double s = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    Vector2 a = p[i], b = p[(i + 1) % p.size()];
    s += static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
  }
  return std::fabs(s) / 2;
}

// Sum of triangle areas; every triangle must be anticlockwise (positive) and non-degenerate.
double TriangleArea(const TriangleList& m, bool& allPositive) {
  double total = 0;
  allPositive = true;
  for (std::size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
    Vector3 a = m.vertices[static_cast<std::size_t>(m.triangles[i])], b = m.vertices[static_cast<std::size_t>(m.triangles[i + 1])],
            c = m.vertices[static_cast<std::size_t>(m.triangles[i + 2])];
    double area = ((static_cast<double>(b.x) - a.x) * (c.y - a.y) - (static_cast<double>(b.y) - a.y) * (c.x - a.x)) / 2;
    if (area <= 0) allPositive = false;
    total += area;
  }
  return total;
}

Path Square(float x, float y, float size) { return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}; }

TEST_F(PolygonCollider2DTest, MeshFillsPathsEvenOddInWorldSpace) {
  auto& go = GameObject::Create("piece");
  go.transform()->SetPosition({10, 20, 0});
  auto& c = go.AddComponent<PolygonCollider2D>();
  const Path outline = {{0, 0}, {6, 0}, {6, 4}, {3, 6}, {0, 4}};  // a house
  const Path hole = Square(1, 1, 1);
  const Path otherHole = {{4, 1}, {4, 3}, {5, 2}};  // clockwise: orientation does not matter
  struct Case {
    const char* why;
    std::vector<Path> paths;
    double area;
  };
  const Case cases[] = {
      {"one outline", {outline}, PathArea(outline)},
      {"outline and two holes", {outline, hole, otherHole}, PathArea(outline) - PathArea(hole) - PathArea(otherHole)},
      {"two apart", {Square(0, 0, 1), Square(5, 5, 2)}, 1 + 4},
      // Two overlapping squares: the overlap is inside both, so even-odd leaves it empty.
      {"overlap cancels", {Square(0, 0, 2), Square(1, 1, 2)}, 4 + 4 - 2},
      {"a path of two points adds nothing", {outline, {{0, 0}, {1, 1}}}, PathArea(outline)},
      {"nothing", {}, 0},
  };
  for (const Case& cs : cases) {
    c.SetPathCount(0);
    for (std::size_t i = 0; i < cs.paths.size(); ++i) c.SetPath(static_cast<int>(i), cs.paths[i]);
    TriangleList m = c.CreateMesh();
    bool positive = false;
    EXPECT_NEAR(TriangleArea(m, positive), cs.area, 1e-4) << cs.why;
    EXPECT_TRUE(positive) << cs.why;
    EXPECT_EQ(m.triangles.size() % 3, 0u) << cs.why;
    for (std::size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
      // World space: the centroid of each triangle is inside the shape at the object's position.
      Vector3 a = m.vertices[static_cast<std::size_t>(m.triangles[i])], b = m.vertices[static_cast<std::size_t>(m.triangles[i + 1])],
              d = m.vertices[static_cast<std::size_t>(m.triangles[i + 2])];
      Vector2 centroid{(a.x + b.x + d.x) / 3, (a.y + b.y + d.y) / 3};
      EXPECT_TRUE(c.OverlapPoint(centroid)) << cs.why << " triangle " << i / 3;
    }
  }
}

TEST_F(PolygonCollider2DTest, OverlapPointFollowsThePathsThroughTheTransform) {
  auto& go = GameObject::Create("piece");
  go.transform()->SetPosition({5, 0, 0});
  go.transform()->SetEulerAngles({0, 0, 90});
  auto& c = go.AddComponent<PolygonCollider2D>();
  c.offset = {1, 0};
  c.SetPath(0, Square(0, 0, 4));
  c.SetPath(1, Square(1, 1, 2));  // a hole
  // Local (x, y) + offset (1, 0), turned by 90 degrees and moved by (5, 0): world (5 - y, x + 1).
  auto world = [](float x, float y) { return Vector2{5 - y, x + 1}; };
  struct Case {
    const char* why;
    Vector2 local;
    bool inside;
  };
  const Case cases[] = {
      {"in the ring", {0.5f, 0.5f}, true},
      {"in the hole", {2, 2}, false},
      {"outside", {5, 2}, false},
      {"on the outer edge", {0, 2}, true},
      {"on the hole's edge", {1, 2}, true},
      {"level with a vertex", {-1, 0}, false},
  };
  for (const Case& cs : cases) EXPECT_EQ(c.OverlapPoint(world(cs.local.x, cs.local.y)), cs.inside) << cs.why;
  // Called through the base, as the event system's ray caster does.
  const Collider2D& base = c;
  EXPECT_TRUE(base.OverlapPoint(world(0.5f, 0.5f)));
  EXPECT_FALSE(base.OverlapPoint(world(2, 2)));
}

TEST_F(PolygonCollider2DTest, PathEditing) {
  auto& c = GameObject::Create("piece").AddComponent<PolygonCollider2D>();
  EXPECT_EQ(c.pathCount(), 0);
  EXPECT_TRUE(c.points().empty());
  c.SetPath(2, Square(0, 0, 1));
  EXPECT_EQ(c.pathCount(), 3);
  EXPECT_TRUE(c.GetPath(1).empty());
  EXPECT_EQ(c.GetTotalPointCount(), 4);
  EXPECT_THROW(c.GetPath(3), ArgumentException);
  EXPECT_THROW(c.GetPath(-1), ArgumentException);
  EXPECT_THROW(c.SetPath(-1, {}), ArgumentException);
  EXPECT_THROW(c.SetPathCount(-2), ArgumentException);
  c.SetPoints(Square(0, 0, 2));
  EXPECT_EQ(c.pathCount(), 1);
  EXPECT_EQ(c.points().size(), 4u);
  EXPECT_FALSE(c.isTrigger);
}

TEST_F(PolygonCollider2DTest, ComponentsAddedAndCopiedByRegisteredType) {
  RegisterPhysics2DTypes();
  auto& source = GameObject::Create("source");
  auto& body = GameObject::Create("other").AddComponent<Rigidbody2D>();
  auto& joint = source.AddComponent<SpringJoint2D>();
  joint.SetConnectedBody(&body);
  auto& collider = source.AddComponent<PolygonCollider2D>();
  collider.isTrigger = true;
  collider.offset = {1, 2};

  auto& target = GameObject::Create("target");
  for (Component* c : source.GetAllComponents()) {
    Reflection::Type t = RegisteredTypeOf(*c);
    if (!t) continue;  // the transform
    Component* made = AddComponent(target, t);
    ASSERT_NE(made, nullptr) << t.FullName();
    CopyPublicFields(*c, *made, t);
  }
  auto* copied = target.GetComponent<PolygonCollider2D>();
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->isTrigger);
  EXPECT_TRUE(copied->offset.x == 1 && copied->offset.y == 2);
  // The connected body is a property, set on its own (as the slicer's copy does).
  auto* j = target.GetComponent<SpringJoint2D>();
  ASSERT_NE(j, nullptr);
  EXPECT_EQ(j->connectedBody(), nullptr);
  j->SetConnectedBody(joint.connectedBody());
  EXPECT_EQ(j->connectedBody(), &body);
  Object::DestroyImmediate(body.gameObject());
  EXPECT_EQ(j->connectedBody(), nullptr);
  EXPECT_TRUE(Reflection::Registry::Find("Engine.SpringJoint2D"));
}

}  // namespace
