// The slicing benchmark: the slicer's Weiler-Atherton clipping against Clipper 6.4.2 on the same
// polygon pairs in the same process. Clipper's side includes its integer scaling both ways (float
// points in, float rings out, 10^6 per unit), as the slicer works on float outlines. Each run times
// every pair once for each side, the sides alternating pair by pair so a burst of load on the machine
// falls on both alike; the figure is the median of 20 runs. The edge-pair test is a full |A| x |B|
// loop, so a 256 x 64 pair is timed and printed as well.
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "GameEngine/Modules/External/Slicer2D/Detail/SliceClipping.h"
#include "tests/Support/Polygons/StarPolygon.h"

namespace {

using Lumeko::Modules::External::Slice2D::PolyCollectionType;
using Lumeko::Modules::External::Slice2D::Detail::SliceClipping;
using Poly = SliceClipping::Polygon;
using Clock = std::chrono::steady_clock;

constexpr double kScale = 1e6;
constexpr int kPairs = 1000;
constexpr int kRuns = 20;

struct Pair {
  std::shared_ptr<Poly> a, b;
};

// A subject around the origin and a clip centred on a point of its outline, so it lies across it.
Pair MakePair(std::mt19937& rng, int subject, int clip, float clipRadius) {
  Poly a = Lumeko::Testing::StarPolygon(rng, subject, 0, 0, 5, 9);
  std::uniform_int_distribution<std::size_t> pick(0, a.size() - 1);
  std::uniform_real_distribution<float> along(0, 1);
  std::size_t i = pick(rng);
  const auto& p = a[i];
  const auto& q = a[(i + 1) % a.size()];
  float t = along(rng);
  Poly b = Lumeko::Testing::StarPolygon(rng, clip, p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, clipRadius * 0.5f, clipRadius);
  return {std::make_shared<Poly>(std::move(a)), std::make_shared<Poly>(std::move(b))};
}

ClipperLib::Path ToPath(const Poly& p) {
  ClipperLib::Path out;
  out.reserve(p.size());
  for (const auto& v : p)
    out.push_back({static_cast<ClipperLib::cInt>(std::llround(v.x * kScale)), static_cast<ClipperLib::cInt>(std::llround(v.y * kScale))});
  return out;
}

std::size_t ClipperOnce(const Pair& pr, ClipperLib::ClipType type) {
  ClipperLib::Clipper c;
  c.AddPath(ToPath(*pr.a), ClipperLib::ptSubject, true);
  c.AddPath(ToPath(*pr.b), ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  c.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  std::vector<Poly> rings;
  rings.reserve(out.size());
  for (const auto& path : out) {
    Poly ring;
    ring.reserve(path.size());
    for (const auto& ip : path)
      ring.push_back({static_cast<float>(static_cast<double>(ip.X) / kScale), static_cast<float>(static_cast<double>(ip.Y) / kScale), 0});
    rings.push_back(std::move(ring));
  }
  return rings.size();
}

double Nanos(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::nano>(b - a).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Figures {
  double ours, clipper;  // nanoseconds per operation, medians
};

Figures Measure(const std::vector<Pair>& pairs, PolyCollectionType ours, ClipperLib::ClipType theirs, int runs) {
  SliceClipping clipping;
  std::vector<double> oursRuns, clipperRuns;
  volatile std::size_t sink = 0;
  for (int run = 0; run < runs; ++run) {
    double o = 0, c = 0;
    for (const Pair& pr : pairs) {
      auto t0 = Clock::now();
      sink = sink + clipping.WeilerAtherton(pr.a, pr.b, ours).size();
      auto t1 = Clock::now();
      sink = sink + ClipperOnce(pr, theirs);
      auto t2 = Clock::now();
      o += Nanos(t0, t1);
      c += Nanos(t1, t2);
    }
    oursRuns.push_back(o / static_cast<double>(pairs.size()));
    clipperRuns.push_back(c / static_cast<double>(pairs.size()));
  }
  return {Median(oursRuns), Median(clipperRuns)};
}

}  // namespace

int main() {
  std::mt19937 rng(1001);
  std::vector<Pair> pairs;
  for (int i = 0; i < kPairs; ++i) pairs.push_back(MakePair(rng, 32, 8, 3));
  std::vector<Pair> large;
  for (int i = 0; i < 20; ++i) large.push_back(MakePair(rng, 256, 64, 3));

  // One warm-up pass each, so first-touch costs land on neither side.
  Measure(pairs, PolyCollectionType::ASUBB, ClipperLib::ctDifference, 1);

  Figures diff = Measure(pairs, PolyCollectionType::ASUBB, ClipperLib::ctDifference, kRuns);
  Figures uni = Measure(pairs, PolyCollectionType::AUNIONB, ClipperLib::ctUnion, kRuns);
  Figures big = Measure(large, PolyCollectionType::ASUBB, ClipperLib::ctDifference, kRuns);

  std::printf("difference, 32 x 8: ours %.2f us, Clipper %.2f us per operation\n", diff.ours / 1000, diff.clipper / 1000);
  std::printf("union,      32 x 8: ours %.2f us, Clipper %.2f us per operation\n", uni.ours / 1000, uni.clipper / 1000);
  std::printf("difference, 256 x 64 (the full edge-pair loop): ours %.2f us, Clipper %.2f us per operation (ratio %.2f)\n",
              big.ours / 1000, big.clipper / 1000, big.clipper / big.ours);
  std::printf("RATIO clip_diff_vs_clipper %.2f\n", diff.clipper / diff.ours);
  std::printf("RATIO clip_union_vs_clipper %.2f\n", uni.clipper / uni.ours);
  return 0;
}
