// The slicer's clipping: the worked examples as one golden table (exact rings, start nodes included,
// in both build trees), the crossing point on the 1/1000 grid and its no-crossing value, the clean-up
// steps, degenerate pairs, and Clipper 6.4.2 as the oracle on random star-shaped polygons.
#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "GameEngine/Modules/External/Slicer2D/Detail/SliceClipping.h"
#include "GameEngine/Modules/External/Slicer2D/SliceMath.h"
#include "GameEngine/Modules/External/Slicer2D/Slicer2DTypes.h"
#include "Platform/Log/Debug.h"
#include "Platform/Lua/LuaEnv.h"
#include "Platform/Reflection/Reflect.h"
#include "tests/Support/Polygons/StarPolygon.h"

namespace {

using Engine::Vector3;
using Lumeko::Modules::External::Slice2D::DbNode;
using Lumeko::Modules::External::Slice2D::IntersectionType;
using Lumeko::Modules::External::Slice2D::PolyCollectionType;
using Lumeko::Modules::External::Slice2D::SliceMath;
using Lumeko::Modules::External::Slice2D::Vector2D;
using Lumeko::Modules::External::Slice2D::Detail::SliceClipping;
using Poly = SliceClipping::Polygon;
using Rings = std::vector<Poly>;

std::string Text(const Poly& p) {
  std::ostringstream o;
  o.precision(9);
  for (const Vector3& v : p) o << "(" << v.x << "," << v.y << ")";
  return o.str();
}
std::string Text(const Rings& rs) {
  std::string s;
  for (const Poly& r : rs) s += "[" + Text(r) + "]";
  return s;
}

Rings Clip(SliceClipping& c, Poly a, Poly b, PolyCollectionType t) {
  auto A = std::make_shared<Poly>(std::move(a)), B = std::make_shared<Poly>(std::move(b));
  Rings out;
  for (auto& r : c.WeilerAtherton(A, B, t)) out.push_back(*r);
  return out;
}

bool Exactly(const Rings& a, const Rings& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    for (std::size_t k = 0; k < a[i].size(); ++k)
      if (a[i][k].x != b[i][k].x || a[i][k].y != b[i][k].y || a[i][k].z != b[i][k].z) return false;
  }
  return true;
}

const Poly kA = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};

TEST(SliceClipping, WorkedExamples) {
  using T = PolyCollectionType;
  struct Case {
    const char* why;
    Poly a, b;
    T type;
    Rings want;  // rings in order, each from its start node
  };
  const Case cases[] = {
      {"overlapping squares, difference", kA, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, T::ASUBB,
       {{{2, 1}, {2, 0}, {0, 0}, {0, 2}, {1, 2}, {1, 1}}}},
      {"overlapping squares, union", kA, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, T::AUNIONB,
       {{{2, 1}, {2, 0}, {0, 0}, {0, 2}, {1, 2}, {1, 3}, {3, 3}, {3, 1}}}},
      {"a strip through the middle", kA, {{1, -1}, {1.5f, -1}, {1.5f, 3}, {1, 3}}, T::ASUBB,
       {{{1, 0}, {0, 0}, {0, 2}, {1, 2}}, {{1.5f, 2}, {2, 2}, {2, 0}, {1.5f, 0}}}},
      // The strip's bottom edge lies on A's: its end points become IN and OUT through the toggle, the
      // walk switches rings there, and the clean-up drops each crossing beside its twin vertex.
      {"a strip standing on the bottom edge", kA, {{1, 0}, {1.5f, 0}, {1.5f, 3}, {1, 3}}, T::ASUBB,
       {{{0, 0}, {0, 2}, {1, 2}, {1, 0}}, {{1.5f, 2}, {2, 2}, {2, 0}, {1.5f, 0}}}},
      {"a notch sharing part of the bottom edge", kA, {{0.5f, 0}, {1.5f, 0}, {1.5f, 1}, {0.5f, 1}}, T::ASUBB,
       {{{0, 0}, {0, 2}, {2, 2}, {2, 0}, {1.5f, 0}, {1.5f, 1}, {0.5f, 1}, {0.5f, 0}}}},
      {"a clip wholly inside", kA, {{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}}, T::ASUBB, {kA}},
      {"a clip wholly outside", kA, {{5, 5}, {6, 5}, {6, 6}}, T::AUNIONB, {kA}},
      {"clockwise input is reversed first", {{0, 2}, {2, 2}, {2, 0}, {0, 0}}, {{1, 3}, {3, 3}, {3, 1}, {1, 1}}, T::ASUBB,
       {{{2, 1}, {2, 0}, {0, 0}, {0, 2}, {1, 2}, {1, 1}}}},
      {"intersection traces nothing", kA, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, T::AANDB, {}},
      {"B minus A traces nothing", kA, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, T::BSUBA, {}},
      // 0.0625 and 0.1875 are ties on the 1/1000 grid: to even.
      {"crossings on the grid", kA, {{0.0625f, -1}, {0.1875f, -1}, {0.1875f, 3}, {0.0625f, 3}}, T::ASUBB,
       {{{0.062f, 0}, {0, 0}, {0, 2}, {0.062f, 2}}, {{0.188f, 2}, {2, 2}, {2, 0}, {0.188f, 0}}}},
  };
  SliceClipping clipping;  // one scratch state for every call, as a slicer keeps it
  for (const Case& c : cases) {
    Rings got = Clip(clipping, c.a, c.b, c.type);
    EXPECT_TRUE(Exactly(got, c.want)) << c.why << "\n got  " << Text(got) << "\n want " << Text(c.want);
  }
}

TEST(SliceClipping, InputsMadeAnticlockwiseInPlaceAndUnpairedGivesTheSubjectItself) {
  SliceClipping clipping;
  auto A = std::make_shared<Poly>(Poly{{0, 2}, {2, 2}, {2, 0}, {0, 0}});
  auto B = std::make_shared<Poly>(Poly{{1, 3}, {3, 3}, {3, 1}, {1, 1}});
  clipping.WeilerAtherton(A, B, PolyCollectionType::ASUBB);
  EXPECT_TRUE(Exactly({*A}, {kA}));
  EXPECT_TRUE(Exactly({*B}, {{{1, 1}, {3, 1}, {3, 3}, {1, 3}}}));

  auto inner = std::make_shared<Poly>(Poly{{0.5f, 0.5f}, {1, 0.5f}, {1, 1}});
  auto result = clipping.WeilerAtherton(A, inner, PolyCollectionType::ASUBB);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0], A);  // the same list, not a copy
}

TEST(SliceClipping, CrossPointGridAndNoCrossing) {
  struct Case {
    const char* why;
    float at;      // where a vertical clip edge x = at crosses the subject edge (0,0) -> (1,0)
    float stored;  // x as stored
  };
  const Case cases[] = {
      {"tie down to even", 0.0625f, 0.062f},
      {"tie up to even", 0.1875f, 0.188f},
      {"tie to even 312", 0.3125f, 0.312f},
      {"negative tie", -0.0625f, -0.062f},
      {"on the grid already", 0.25f, 0.25f},
      {"below half a step", 0.0004f, 0.0f},
  };
  for (const Case& c : cases) {
    Vector3 p1{c.at < 0 ? -1.0f : 0.0f, 0}, p2{c.at < 0 ? 0.0f : 1.0f, 0};
    Vector2D v = SliceMath::GetCrossPoint(p1, p2, {c.at, -1}, {c.at, 1});
    EXPECT_EQ(v.x, c.stored) << c.why;
    EXPECT_EQ(v.y, 0.0f) << c.why;
    EXPECT_EQ(v.type, IntersectionType::OUT) << c.why;  // r x s = 1 * 2 > 0
  }
  // Parameters along both edges, and the type from the sign of r x s.
  Vector2D d = SliceMath::GetCrossPoint({0, 0}, {4, 0}, {1, 2}, {1, -2});
  EXPECT_EQ(d.crossA, 0.25f);
  EXPECT_EQ(d.crossB, 0.5f);
  EXPECT_EQ(d.type, IntersectionType::IN);
  EXPECT_EQ(SliceMath::GetCrossPoint({0, 0}, {4, 0}, {1, -2}, {1, 2}).type, IntersectionType::OUT);
  // No crossing: parallel, touching an end, beyond an end: the all-zero vertex.
  for (Vector2D none : {SliceMath::GetCrossPoint({0, 0}, {1, 0}, {0, 1}, {1, 1}),
                        SliceMath::GetCrossPoint({0, 0}, {1, 0}, {1, -1}, {1, 1}),
                        SliceMath::GetCrossPoint({0, 0}, {1, 0}, {2, -1}, {2, 1})}) {
    EXPECT_TRUE(none.x == 0 && none.y == 0 && none.crossA == 0 && none.crossB == 0 && none.name.empty());
    EXPECT_EQ(none.type, IntersectionType::NONE);
  }
}

TEST(SliceClipping, OptimizePolygonDropsCrossingsBesideANeighbour) {
  using Node = SliceClipping::Node;
  auto node = [](float x, float y, IntersectionType t) { return Node(Vector2D(x, y, 0, 0, "", t)); };
  std::vector<Node> store = {
      node(0, 0, IntersectionType::NONE),       // 0
      node(0.005f, 0, IntersectionType::IN),    // 1: 2.5e-5 from 0: dropped
      node(1, 0, IntersectionType::OUT),        // 2: far from both: kept
      node(1, 1, IntersectionType::NONE),       // 3: a plain vertex is never dropped
      node(1, 1.002f, IntersectionType::OUT),   // 4 and 5 are close: both dropped, judged on the
      node(1, 1.004f, IntersectionType::IN),    //   unchanged ring
      node(0, 1, IntersectionType::NONE),       // 6
  };
  SliceClipping::Ring ring;
  for (Node& n : store) ring.push_back(&n);
  SliceClipping::OptimizePolygon(ring);
  SliceClipping::Ring want = {&store[0], &store[2], &store[3], &store[6]};
  EXPECT_EQ(ring, want);
}

TEST(SliceClipping, FinalCheckDuplicateKeepsTheFirstOfEqualRings) {
  using Node = SliceClipping::Node;
  auto node = [](float x, float y) { return Node(Vector2D(x, y, 0, 0, "", IntersectionType::NONE)); };
  std::vector<Node> store = {node(0, 0), node(1, 0), node(1, 1),   // ring a
                             node(1, 1), node(0, 0), node(1, 0),   // ring b: a from another start
                             node(0, 0), node(1, 0), node(2, 2),   // ring c: one point differs
                             node(1, 0), node(1, 1), node(0, 0)};  // ring d: a again
  auto ring = [&](int from) { return SliceClipping::Ring{&store[from], &store[from + 1], &store[from + 2]}; };
  std::vector<SliceClipping::Ring> rings = {ring(0), ring(3), ring(6), ring(9)};
  SliceClipping clipping;
  clipping.FinalCheckDuplicate(rings);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0][0], &store[0]);
  EXPECT_EQ(rings[1][0], &store[6]);
}

TEST(SliceClipping, DegeneratePairsAlwaysEnd) {
  // Coincident and collinear edges, repeated points and zero-length edges on a 3 x 3 grid of
  // points. A walk's step is a one-to-one map of (node, ring) states, and there are exactly as many
  // states as both rings hold nodes, so every walk returns within that many steps: the guard that
  // drops a ring which would not return never has to act.
  std::vector<std::string> log;
  Engine::Debug::SetSink([&](const Engine::LogEntry& e) { log.push_back(e.message); });
  std::mt19937 rng(28);
  SliceClipping clipping;
  int traced = 0;
  for (int i = 0; i < 20000; ++i) {
    Poly a, b;
    int na = 3 + static_cast<int>(rng() % 5), nb = 3 + static_cast<int>(rng() % 5);
    for (int k = 0; k < na; ++k) a.push_back({static_cast<float>(rng() % 3), static_cast<float>(rng() % 3)});
    for (int k = 0; k < nb; ++k) b.push_back({static_cast<float>(rng() % 3), static_cast<float>(rng() % 3)});
    for (auto t : {PolyCollectionType::ASUBB, PolyCollectionType::AUNIONB}) {
      auto A = std::make_shared<Poly>(a), B = std::make_shared<Poly>(b);
      auto out = clipping.WeilerAtherton(A, B, t);
      if (!(out.size() == 1 && out[0] == A)) ++traced;
      for (auto& r : out) EXPECT_GE(r->size(), 3u);
    }
  }
  Engine::Debug::SetSink({});
  EXPECT_GT(traced, 1000);
  EXPECT_TRUE(log.empty()) << log.front();
}

// ---- Clipper as the oracle ----------------------------------------------------------------------

constexpr double kScale = 1e6;

ClipperLib::Path ToPath(const Poly& p) {
  ClipperLib::Path out;
  for (const Vector3& v : p)
    out.push_back({static_cast<ClipperLib::cInt>(std::llround(v.x * kScale)), static_cast<ClipperLib::cInt>(std::llround(v.y * kScale))});
  return out;
}

double Area(const Poly& p) {
  double s = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Vector3& a = p[i];
    const Vector3& b = p[(i + 1) % p.size()];
    s += static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
  }
  return std::fabs(s) / 2;
}

double Perimeter(const Poly& p) {
  double s = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Vector3& a = p[i];
    const Vector3& b = p[(i + 1) % p.size()];
    s += std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
  }
  return s;
}

std::vector<double> SortedAreas(const Rings& rs) {
  std::vector<double> out;
  for (const Poly& r : rs) out.push_back(Area(r));
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<double> ClipperAreas(const Poly& a, const Poly& b, ClipperLib::ClipType type) {
  ClipperLib::Clipper c;
  c.AddPath(ToPath(a), ClipperLib::ptSubject, true);
  c.AddPath(ToPath(b), ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  c.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  std::vector<double> areas;
  for (auto& p : out) areas.push_back(std::fabs(ClipperLib::Area(p)) / (kScale * kScale));
  std::sort(areas.begin(), areas.end());
  return areas;
}

TEST(SliceClipping, AgreesWithClipperOnRandomStarPolygons) {
  std::mt19937 rng(20260108);
  std::uniform_int_distribution<int> subjectSize(8, 64), clipSize(4, 16);
  std::uniform_real_distribution<float> centre(-6, 6);
  SliceClipping clipping;
  int compared = 0;
  for (int i = 0; i < 400; ++i) {
    Poly a = Lumeko::Testing::StarPolygon(rng, subjectSize(rng), 0, 0, 4, 9);
    Poly b = Lumeko::Testing::StarPolygon(rng, clipSize(rng), centre(rng), centre(rng), 1.5f, 5);
    double tolerance = (Perimeter(a) + Perimeter(b)) * 0.01;
    struct Op {
      PolyCollectionType ours;
      ClipperLib::ClipType theirs;
    };
    for (Op op : {Op{PolyCollectionType::ASUBB, ClipperLib::ctDifference}, Op{PolyCollectionType::AUNIONB, ClipperLib::ctUnion}}) {
      auto A = std::make_shared<Poly>(a), B = std::make_shared<Poly>(b);
      auto out = clipping.WeilerAtherton(A, B, op.ours);
      if (out.size() == 1 && out[0] == A) continue;  // the crossings did not pair up
      Rings rings;
      for (auto& r : out) rings.push_back(*r);
      // Slivers are left out on both sides: Clipper keeps zero-area contours, and the clean-up drops a
      // ring left with fewer than 3 points once crossings beside a neighbour are gone.
      auto solid = [&](std::vector<double> v) {
        v.erase(std::remove_if(v.begin(), v.end(), [&](double x) { return x < tolerance * 0.01; }), v.end());
        return v;
      };
      std::vector<double> ours = solid(SortedAreas(rings)), theirs = solid(ClipperAreas(*A, *B, op.theirs));
      ++compared;
      auto list = [](const std::vector<double>& v) { std::string t; for (double d : v) t += std::to_string(d) + " "; return t; };
      ASSERT_EQ(ours.size(), theirs.size()) << list(ours) << " / " << list(theirs) << "pair " << i << " op " << static_cast<int>(op.ours) << "\n A " << Text(*A)
                                            << "\n B " << Text(*B) << "\n ours " << Text(rings);
      for (std::size_t k = 0; k < ours.size(); ++k)
        EXPECT_NEAR(ours[k], theirs[k], tolerance) << "pair " << i << " ring " << k << "\n A " << Text(*A) << "\n B " << Text(*B) << "\n ours " << Text(rings);
    }
  }
  EXPECT_GT(compared, 400) << compared;
}

TEST(SliceClipping, TypesRegisteredForScripts) {
  Lumeko::Modules::External::Slice2D::RegisterTypes();
  using Engine::Reflection::Registry;
  for (const char* name : {"Lumeko.Modules.External.Slice2D.SliceMath", "Lumeko.Modules.External.Slice2D.Vector2D",
                           "Lumeko.Modules.External.Slice2D.DbNode", "Lumeko.Modules.External.Slice2D.IntersectionType",
                           "Lumeko.Modules.External.Slice2D.Slicer2D.PolyCollectionType"})
    EXPECT_TRUE(Registry::Find(name)) << name;
  Engine::Lua::LuaEnv env;
  auto r = env.DoString(R"(
    local S = CS.Lumeko.Modules.External.Slice2D
    local V = CS.Engine.Vector3
    local c = S.SliceMath.GetCrossPoint(V(0, 0, 0), V(1, 0, 0), V(0.0625, -1, 0), V(0.0625, 1, 0))
    local d = S.Vector2D(3, 4, 0, 0, "", S.IntersectionType.NONE)
    local n = S.DbNode(d)
    return string.format("%.3f %.2f %s %s", c.x, d.sqrMagnitude, tostring(n.Data.x), tostring(n.NextClip))
  )");
  EXPECT_EQ(r[0].As<std::string>(), "0.062 25.00 3.0 nil");
  env.Dispose();
}

}  // namespace
