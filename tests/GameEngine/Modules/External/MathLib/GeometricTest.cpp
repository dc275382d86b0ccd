// The polygon predicates: point in polygon (edges, peaks and valleys on the ray), relations, area,
// order, segment tests, the in-place reversal, and the same calls from a script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameEngine/Modules/External/MathLib/Geometric.h"
#include "GameEngine/Modules/External/MathLib/MathLibTypes.h"
#include "GameEngine/Modules/External/MathLib/Vector2Extend.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Lua/LuaEnv.h"
#include "Platform/Lua/LuaException.h"
#include "Platform/Text/ArgumentException.h"

namespace {

using Engine::Vector3;
using Lumeko::Modules::External::MathLib::Geometric;
using Lumeko::Modules::External::MathLib::PointWithPoly;
using Lumeko::Modules::External::MathLib::PolyOrder;
using Lumeko::Modules::External::MathLib::PolyWithPoly;
using Poly = Geometric::Polygon;

// Small whole-number corners are exact in float, so the tests can compare results with == instead
// of a tolerance. The list is const, and a test copies it before a call that may reorder its
// polygon.
const Poly kSquare = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};  // anticlockwise

// Takes the list by value, so the caller's polygon keeps its order. Reversing the vertices keeps
// the outline and flips the winding: kSquare becomes (0,2), (2,2), (2,0), (0,0), which is
// clockwise.
Poly Reversed(Poly p) {
  std::reverse(p.begin(), p.end());
  return p;
}

// Compares index by index with exact float equality, so the same ring started at another vertex
// counts as different. The in-place tests need this: they pin the stored order, not just the
// shape.
bool SameExactly(const Poly& a, const Poly& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
  return true;
}

TEST(Geometric, PointInPoly) {
  // A notch from above whose lowest vertex (2, 1) is a valley on the ray y = 1.
  const Poly valley = {{0, 0}, {4, 0}, {4, 2}, {2, 1}, {0, 2}};
  const Poly triangle = {{0, 0}, {2, 0}, {1, 1}};  // apex (1, 1): a peak
  // Its side vertices (-1, 0) and (1, 0) lie on the ray y = 0, and the boundary passes from below
  // to above the ray at each of them.
  const Poly diamond = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  struct Case {
    const char* why;
    Poly poly;
    Vector3 point;
    PointWithPoly want;
  };
  // The ray runs towards larger x, and an odd count means inside. An edge end on the ray counts
  // when it is the upper end of that edge. At a peak both edges count (2), at a valley neither
  // does (0), and at a vertex the boundary passes through one does. From (-1, 1) the valley shape
  // gives left edge 1 + valley 0 + right edge 1 = 2, outside; from (1, 1) only the right edge is
  // left, so 1, inside.
  const Case cases[] = {
      {"inside", kSquare, {1, 1}, PointWithPoly::INPOLY},
      {"on the right edge", kSquare, {2, 1}, PointWithPoly::INEDGE},
      {"outside", kSquare, {3, 1}, PointWithPoly::OUTPOLY},
      {"on the top edge", kSquare, {1, 2}, PointWithPoly::INEDGE},
      {"a corner", kSquare, {0, 0}, PointWithPoly::INEDGE},
      {"ray along the bottom edge never counts", kSquare, {-1, 0}, PointWithPoly::OUTPOLY},
      {"clockwise input, inside", Reversed(kSquare), {1, 1}, PointWithPoly::INPOLY},
      {"ray through two vertices where the boundary passes", diamond, {-2, 0}, PointWithPoly::OUTPOLY},
      {"ray through one such vertex", diamond, {0, 0}, PointWithPoly::INPOLY},
      {"ray touching a peak counts twice", triangle, {-1, 1}, PointWithPoly::OUTPOLY},
      {"ray touching a valley counts none", valley, {-1, 1}, PointWithPoly::OUTPOLY},
      {"inside left of a valley", valley, {1, 1}, PointWithPoly::INPOLY},
      {"in the notch", valley, {2, 1.5f}, PointWithPoly::OUTPOLY},
  };
  for (const Case& c : cases) {
    // PointInPoly may reverse the list it is given, so each case works on its own copy.
    Poly p = c.poly;
    EXPECT_EQ(Geometric::PointInPoly(c.point, p), c.want) << c.why;
  }
}

TEST(Geometric, AnticlockwiseInPlace) {
  // PointInPoly, the relations and the clipping rely on leaving their polygons anticlockwise.
  Poly p = Reversed(kSquare);
  // The answer is ignored here; only the order left behind in p matters.
  Geometric::PointInPoly({1, 1}, p);
  EXPECT_TRUE(SameExactly(p, kSquare));
  Poly a = Reversed(kSquare), b = Reversed(Poly{{0.5f, 0.5f}, {1, 0.5f}, {1, 1}});
  Geometric::GetPolyRelationShip(a, b);
  EXPECT_TRUE(SameExactly(a, kSquare));
  // The extra parentheses keep the preprocessor from splitting the braced list into several macro
  // arguments at its commas.
  EXPECT_TRUE(SameExactly(b, (Poly{{0.5f, 0.5f}, {1, 0.5f}, {1, 1}})));
  // Also when the answer comes from the first crossing edge.
  Poly c = Reversed(kSquare), d = Reversed(Poly{{1, 1}, {3, 1}, {3, 3}, {1, 3}});
  // The edge (1,1)-(3,1) cuts the square's right side at (2, 1), so the answer is known before all
  // edge pairs are tried. Both polygons must still have been turned by then.
  EXPECT_EQ(Geometric::GetPolyRelationShip(c, d), PolyWithPoly::INTERSECT);
  EXPECT_TRUE(SameExactly(c, kSquare));
  EXPECT_TRUE(SameExactly(d, (Poly{{1, 1}, {3, 1}, {3, 3}, {1, 3}})));
  // A zero signed sum counts as clockwise, so a degenerate outline is reversed.
  Poly flat = {{0, 0}, {1, 0}, {2, 0}};
  // All y are 0, so every term of the signed sum is 0. The point is far away and plays no part in
  // the expected order.
  Geometric::PointInPoly({5, 5}, flat);
  EXPECT_TRUE(SameExactly(flat, (Poly{{2, 0}, {1, 0}, {0, 0}})));
}

// Inclusion is strict: as soon as the outlines share a point, as with a common edge or a touching
// corner, the answer is INTERSECT, even if one polygon lies within the other. AINCLUDEB and
// BINCLUDEA depend on argument order, so the same pair is tried both ways round.
TEST(Geometric, Relations) {
  const Poly inner = {{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}};
  const Poly crossing = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
  const Poly apart = {{5, 5}, {6, 5}, {6, 6}};
  const Poly sharesEdge = {{2, 0}, {3, 0}, {3, 2}, {2, 2}};
  const Poly touchingInside = {{0, 0}, {1, 0}, {1, 1}};  // a corner and an edge on the square's outline
  struct Case {
    const char* why;
    Poly a, b;
    PolyWithPoly want;
  };
  const Case cases[] = {
      {"itself", kSquare, kSquare, PolyWithPoly::INTERSECT},
      {"strictly inside", kSquare, inner, PolyWithPoly::AINCLUDEB},
      {"strictly outside it", inner, kSquare, PolyWithPoly::BINCLUDEA},
      {"crossing", kSquare, crossing, PolyWithPoly::INTERSECT},
      {"apart", kSquare, apart, PolyWithPoly::NOINCLUDE},
      {"sharing an edge", kSquare, sharesEdge, PolyWithPoly::INTERSECT},
      {"inside, touching the outline", kSquare, touchingInside, PolyWithPoly::INTERSECT},
  };
  for (const Case& c : cases) {
    // Both polygons are copied because the call may reverse either of them.
    Poly a = c.a, b = c.b;
    EXPECT_EQ(Geometric::GetPolyRelationShip(a, b), c.want) << c.why;
  }
  // An empty list as the second polygon gives true rather than an error.
  Poly square = kSquare, none;
  EXPECT_TRUE(Geometric::PolyInPoly(square, none));
}

TEST(Geometric, AreaAndOrder) {
  // Placed away from the origin to show that position does not affect the area. The cross products
  // of its edges are -10, 11, 11 and -10; their sum is 2, and half of that is 1.
  const Poly unit = {{10, 10}, {11, 10}, {11, 11}, {10, 11}};
  EXPECT_EQ(Geometric::PolyArea(unit), 1.0f);
  // The area is unsigned: a clockwise outline gives the same positive value.
  EXPECT_EQ(Geometric::PolyArea(Reversed(unit)), 1.0f);
  EXPECT_EQ(Geometric::PolyArea(Poly{{0, 0}, {4, 0}, {0, 3}}), 6.0f);
  // An empty list has area 0, whereas GetPolyOrder throws for it.
  EXPECT_EQ(Geometric::PolyArea(Poly{}), 0.0f);

  struct Case {
    const char* why;
    Poly poly;
    PolyOrder want;
  };
  // The order comes from the turn at the vertex with the largest x, not from the signed area. For
  // the flat list that vertex is (2, 0), where the turn is 0 and counts as anticlockwise.
  // PointInPoly treats the same list as clockwise and reverses it, so the two rules must not be
  // swapped for one another.
  const Case cases[] = {
      {"anticlockwise", kSquare, PolyOrder::COUNTERCLOCKWISE},
      {"clockwise", Reversed(kSquare), PolyOrder::CLOCKWISE},
      {"collinear at the rightmost vertex counts as anticlockwise", {{0, 0}, {1, 0}, {2, 0}}, PolyOrder::COUNTERCLOCKWISE},
      {"one point", {{1, 1}}, PolyOrder::COUNTERCLOCKWISE},
      // One self-crossing ring from two starts: of the two vertices at x = 2, (2, 0) turns left and (2, 3)
      // turns right, and the first in the list decides.
      {"tie on x: the first wins", {{0, 0}, {2, 0}, {0, 1}, {1, 4}, {2, 3}, {1, 2}}, PolyOrder::COUNTERCLOCKWISE},
      {"tie on x, other start", {{1, 4}, {2, 3}, {1, 2}, {0, 0}, {2, 0}, {0, 1}}, PolyOrder::CLOCKWISE},
  };
  for (const Case& c : cases) EXPECT_EQ(Geometric::GetPolyOrder(c.poly), c.want) << c.why;
  EXPECT_THROW(Geometric::GetPolyOrder(Poly{}), Engine::ArgumentException);
}

TEST(Geometric, Segments) {
  struct Case {
    const char* why;
    Vector3 p1, p2, q1, q2;
    bool cross;
  };
  // Only a crossing strictly inside both segments counts. Shared end points, T-shaped contacts and
  // collinear overlaps are all false.
  const Case cases[] = {
      {"proper crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
      {"touching at an end point", {0, 0}, {1, 1}, {1, 1}, {2, 0}, false},
      {"an end point on the other segment", {0, 0}, {2, 0}, {1, 0}, {1, 1}, false},
      {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false},
      {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false},
      {"apart", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Geometric::LineLine(c.p1, c.p2, c.q1, c.q2), c.cross) << c.why;
    Vector3 at = Geometric::GetIntersectLineLine(c.p1, c.p2, c.q1, c.q2);
    // Without a proper crossing the returned point is the marker (-100000, -100000, 0), so a
    // caller has to check for it before using the coordinates.
    if (!c.cross) {
      EXPECT_TRUE(at.x == -100000 && at.y == -100000 && at.z == 0) << c.why;
    }
  }
  Vector3 at = Geometric::GetIntersectLineLine({0, 0}, {2, 2}, {0, 2}, {2, 0});
  EXPECT_TRUE(at.x == 1 && at.y == 1 && at.z == 0);

  EXPECT_TRUE(Geometric::PointInLine({1, 1}, {0, 0}, {2, 2}));
  // Unlike LineLine, this test includes the segment's end points.
  EXPECT_TRUE(Geometric::PointInLine({2, 2}, {0, 0}, {2, 2}));
  EXPECT_FALSE(Geometric::PointInLine({3, 3}, {0, 0}, {2, 2}));    // on the line, past the end
  EXPECT_FALSE(Geometric::PointInLine({1, 1.0001f}, {0, 0}, {2, 2}));  // off by a hair: exact test
  // The vertical line x = 1 properly crosses the bottom edge at (1, 0) and the top edge at (1, 2).
  EXPECT_TRUE(Geometric::LinePoly({1, -1}, {1, 3}, kSquare));
  EXPECT_FALSE(Geometric::LinePoly({0, 0}, {2, 2}, kSquare));  // from corner to corner: no proper crossing
}

TEST(Geometric, Vector2Extend) {
  Engine::PlayerLoop::ResetEngine();
  auto& go = Engine::GameObject::Create("frame");
  go.transform()->SetPosition({1, 2, 5});
  go.transform()->SetEulerAngles({0, 0, 90});
  using Lumeko::Modules::External::MathLib::Vector2Extend;
  // The 90 degree turn takes (1, 0) to (0, 1), and adding the position (1, 2) gives (1, 3); the
  // frame's z of 5 does not show in the 2D result. ToLocal undoes both steps. The tolerance allows
  // for rounding in the rotation.
  Engine::Vector2 w = Vector2Extend::ToWorld({1, 0}, *go.transform());
  EXPECT_NEAR(w.x, 1, 1e-5);
  EXPECT_NEAR(w.y, 3, 1e-5);
  Engine::Vector2 back = Vector2Extend::ToLocal(w, *go.transform());
  EXPECT_NEAR(back.x, 1, 1e-5);
  EXPECT_NEAR(back.y, 0, 1e-5);
  Engine::PlayerLoop::ResetEngine();
}

TEST(Geometric, ScriptsCallThePredicatesByFullName) {
  // The types have to be registered before the script looks them up under CS.
  Lumeko::Modules::External::MathLib::RegisterTypes();
  Engine::Lua::LuaEnv env;
  env.DoString(R"(
    G = CS.Lumeko.Modules.External.MathLib.Geometric
    V = CS.Engine.Vector3
    sq = { V(0, 2, 0), V(2, 2, 0), V(2, 0, 0), V(0, 0, 0) }
  )");
  // Evaluates one Lua expression and returns it as text. The callers wrap it in tostring, so
  // numbers, booleans and enum comparisons can all be checked the same way.
  auto eval = [&](const std::string& code) { return env.DoString("return " + code)[0].As<std::string>(); };
  EXPECT_EQ(eval("tostring(G.PolyArea(sq))"), "4.0");
  EXPECT_EQ(eval("tostring(G.PointInPoly(V(1, 1, 0), sq) == CS.Lumeko.Modules.External.MathLib.PointWithPoly.INPOLY)"),
            "true");
  // sq is listed clockwise and has already been passed to PointInPoly, which turns its polygon
  // anticlockwise. Still getting CLOCKWISE shows that the reversal does not reach the script's own
  // table.
  EXPECT_EQ(eval("tostring(G.GetPolyOrder(sq) == CS.Lumeko.Modules.External.MathLib.PolyOrder.CLOCKWISE)"), "true");
  EXPECT_EQ(eval("tostring(G.GetPolyRelationShip(sq, sq) == CS.Lumeko.Modules.External.MathLib.PolyWithPoly.INTERSECT)"),
            "true");
  EXPECT_EQ(eval("tostring(G.LineLine(V(0,0,0), V(2,2,0), V(0,2,0), V(2,0,0)))"), "true");
  // An empty list has no order: a script error, not a read outside the list.
  try {
    env.DoString("G.GetPolyOrder({})");
    // Reached only if the call returns normally, so a missing error fails the test.
    ADD_FAILURE() << "no error";
  } catch (const Engine::Lua::LuaException& e) {
    EXPECT_NE(std::string(e.what()).find("at least one point"), std::string::npos) << e.what();
  }
  env.Dispose();
  Engine::PlayerLoop::ResetEngine();
}

}  // namespace
