// Convex decomposition against Clipper 6.4.2 as the oracle: every piece convex with at most 8 points,
// and the union of the pieces equal to the input.
#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <vector>

#include "GameEngine/Modules/External/Aqualoom2D/Shapes/AQShapeTools.h"
#include "GameEngine/Modules/External/Aqualoom2D/Shapes/PolygonDecomposerAPI.h"

namespace {

using Poly = PolygonDecomposerAPI::Polygon;
// Cuts polygons into convex pieces and uses Clipper to prove that the pieces cover the input
// exactly. Test shapes go through DecomposePolygon, then ExpectExactCover checks the pieces one by
// one, unions them and compares the union with the input. Clipper works on integers, so ToPath
// multiplies coordinates by this scale and areas are divided by its square. Small cases with known
// answers and self-crossing inputs follow, the latter checked only for returning.
constexpr double kScale = 1e5;

ClipperLib::Path ToPath(const Poly& p) {
  ClipperLib::Path out;
  // Rounding matters because floats sit beside their decimal value: 1.8f times the scale is about
  // 179999.995, which truncation would turn into 179999 instead of 180000.
  for (auto& v : p) out.push_back({static_cast<ClipperLib::cInt>(std::llround(v.x * kScale)),
                                   static_cast<ClipperLib::cInt>(std::llround(v.y * kScale))});
  return out;
}

double Area(const ClipperLib::Paths& ps) {
  // Clipper gives signed areas, with holes opposite in sign to outlines, so the plain sum is the
  // net area.
  double a = 0;
  for (auto& p : ps) a += ClipperLib::Area(p);
  return a / (kScale * kScale);
}

void ExpectExactCover(const Poly& input, const std::vector<Poly>& pieces, const char* name) {
  // A failed ASSERT leaves only this helper, not the calling test, so the remaining shapes are
  // still checked.
  ASSERT_FALSE(pieces.empty()) << name;
  ClipperLib::Clipper c;
  for (auto& piece : pieces) {
    EXPECT_LE(piece.size(), 8u) << name;
    EXPECT_TRUE(AQShapeTools::CheckConvex(AQShapeTools::Vec2listToVec3Array(piece))) << name;
    c.AddPath(ToPath(piece), ClipperLib::ptSubject, true);
  }
  ClipperLib::Paths unionOf, difference;
  // Non-zero filling counts a spot under two pieces as inside; even-odd filling would cancel it
  // and report a gap.
  c.Execute(ClipperLib::ctUnion, unionOf, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  ClipperLib::Clipper x;
  x.AddPaths(unionOf, ClipperLib::ptSubject, true);
  x.AddPath(ToPath(input), ClipperLib::ptClip, true);
  // The XOR keeps what just one side covers. It catches pieces of the right total area in the
  // wrong place, which the area comparison alone would let through.
  x.Execute(ClipperLib::ctXor, difference, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double inputArea = std::fabs(ClipperLib::Area(ToPath(input))) / (kScale * kScale);
  // The tolerance is relative with a small absolute part. The comb has area 9 + 5 * 2 = 19, so it
  // may be off by about 0.00002.
  EXPECT_NEAR(std::fabs(Area(unionOf)), inputArea, 1e-6 * inputArea + 1e-6) << name;
  EXPECT_LT(std::fabs(Area(difference)), 1e-6 * inputArea + 1e-6) << name;
}

Poly Star(int points, float outer, float inner) {
  Poly p;
  // Even points lie on the outer radius and odd ones on the inner. Star(5, ...) gives 10 points,
  // 36 degrees apart, with a reflex corner at the inner ones.
  for (int i = 0; i < 2 * points; ++i) {
    float a = static_cast<float>(i) * 3.14159265f / static_cast<float>(points);
    float r = i % 2 ? inner : outer;
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

TEST(Decomposition, PiecesAreConvexAndCoverTheInput) {
  // Five teeth standing on a bar: four notches, 20 points.
  Poly comb = {{0, 0}, {9, 0}, {9, 3}, {8, 3}, {8, 1}, {7, 1}, {7, 3}, {6, 3}, {6, 1}, {5, 1},
               {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  struct Case {
    const char* name;
    Poly poly;
  };
  const Case cases[] = {
      {"L hexagon", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}},
      {"star of 5", Star(5, 2, 0.8f)},
      {"star of 9", Star(9, 3, 2.2f)},
      {"U shape", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
      {"comb", comb},
  };
  for (const Case& c : cases) ExpectExactCover(c.poly, PolygonDecomposerAPI::DecomposePolygon(c.poly), c.name);
}

TEST(Decomposition, EdgeCases) {
  Poly quad = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
  // A convex input of at most 8 points comes back unchanged as the only piece.
  EXPECT_EQ(PolygonDecomposerAPI::DecomposePolygon(quad), std::vector<Poly>{quad});
  Poly ring;
  // Twelve points 30 degrees apart: convex, but over the limit of 8, so it must be split for its
  // size alone.
  for (int i = 0; i < 12; ++i) ring.push_back({std::cos(i * 0.5235988f), std::sin(i * 0.5235988f)});
  auto halves = PolygonDecomposerAPI::DecomposePolygon(ring);
  ASSERT_EQ(halves.size(), 2u);
  // The cut runs between points 0 and 6, and both halves hold its ends: 0 to 6 here, then 6 to 11
  // plus 0, seven points each.
  EXPECT_EQ(halves[0], Poly(ring.begin(), ring.begin() + 7));
  Poly second(ring.begin() + 6, ring.end());
  second.push_back(ring[0]);
  EXPECT_EQ(halves[1], second);
  // A notch whose reflex vertex sees no vertex between the intersections: a new point ends both pieces.
  Poly notch = {{0, 0}, {4, 0}, {4, 4}, {2.2f, 4}, {2, 1}, {1.8f, 4}, {0, 4}};
  auto pieces = PolygonDecomposerAPI::DecomposePolygon(notch);
  ExpectExactCover(notch, pieces, "notch");
  // Parallel lines meet at (0, 0).
  EXPECT_EQ(PolygonDecomposerAPI::LineIntersect({0, 0}, {1, 0}, {0, 1}, {1, 1}), (Engine::Vector2{0, 0}));
  // Indices wrap around: -1 is the last point, and copying from 3 to 1 takes points 3, 0 and 1.
  EXPECT_EQ(PolygonDecomposerAPI::At(-1, quad), quad[3]);
  EXPECT_EQ(PolygonDecomposerAPI::Copy(3, 1, quad).size(), 3u);
}

TEST(Decomposition, InputThatIsNotSimpleEnds) {
  // A bow tie and a self-overlapping spiral: no guarantee on the pieces, but the call returns.
  Poly bow = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
  (void)PolygonDecomposerAPI::DecomposePolygon(bow);
  Poly spiral;
  // The angle grows by 0.9 rad per point, about five and a half turns in all, while the radius
  // grows from 1 to 4.9. The closing edge back to the first point cuts across the turns.
  for (int i = 0; i < 40; ++i) {
    float a = static_cast<float>(i) * 0.9f, r = 1 + 0.1f * static_cast<float>(i);
    spiral.push_back({r * std::cos(a), r * std::sin(a)});
  }
  (void)PolygonDecomposerAPI::DecomposePolygon(spiral);
  // Getting here is the whole check; an endless loop or recursion would not.
  SUCCEED();
}

}  // namespace
