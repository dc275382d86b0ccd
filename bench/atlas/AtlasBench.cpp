// The atlas benchmark's driver (see run): our placement and stb_rect_pack's in one process, on the same
// textures and the same kind of memory pages.
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlas.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasConfig.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Log/Debug.h"

namespace {

using Engine::Assets::Texture2D;
// kEdge has to match the Size_1024 group that Ours asks for, because both occupancies divide by
// pages of kEdge by kEdge.
constexpr int kEdge = 1024, kPadding = 4, kTextures = 2000, kRuns = 10;

struct Result {
  double seconds;
  double occupancy;  // placed pixels over page pixels
};

std::vector<std::shared_ptr<Texture2D>> MakeTextures() {
  // The fixed seed gives every run and both packers the same sizes and bytes.
  std::mt19937 rng(20261227);
  std::uniform_int_distribution<int> side(16, 128), byte(0, 255);
  std::vector<std::shared_ptr<Texture2D>> out;
  for (int i = 0; i < kTextures; ++i) {
    auto t = std::make_shared<Texture2D>(side(rng), side(rng), Orbitex::DynamicAtlasConfig::kTextureFormat);
    t->SetName("bench-" + std::to_string(i));
    for (auto& b : t->mutableRgba()) b = static_cast<std::uint8_t>(byte(rng));
    out.push_back(std::move(t));
  }
  return out;
}

// Counts texture areas without padding, so padding shows up as lost occupancy: a 16x16 texture
// adds 256 here, though Peer reserves 20x20, or 400, for it.
double PlacedPixels(const std::vector<std::shared_ptr<Texture2D>>& textures) {
  double n = 0;
  for (const auto& t : textures) n += static_cast<double>(t->width()) * t->height();
  return n;
}

Result Ours(const std::vector<std::shared_ptr<Texture2D>>& textures) {
  // The clock covers building the atlas too, as Peer's clock covers its first page.
  auto start = std::chrono::steady_clock::now();
  Orbitex::DynamicAtlas atlas(Orbitex::DynamicAtlasGroup::Size_1024);
  int placed = 0;
  // A null page counts as not placed. The total is read right after the loop, so only callbacks
  // that have run by then are in it.
  Orbitex::OnCallBackTexRect done = [&placed](std::shared_ptr<Texture2D> page, Engine::Rect) {
    placed += page ? 1 : 0;
  };
  for (const auto& t : textures) atlas.SetTexture(t, done);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (placed != kTextures) std::fprintf(stderr, "ours placed %d of %d\n", placed, kTextures);
  // The numerator is the area of all textures, placed or not, so the figure holds only when the
  // check above prints nothing.
  return {seconds, PlacedPixels(textures) / (static_cast<double>(atlas.pageList().size()) * kEdge * kEdge)};
}

// First fit over pages, each a skyline packer of its own, one rectangle at a time.
Result Peer(const std::vector<std::shared_ptr<Texture2D>>& textures, const std::vector<Engine::Color32>& clear) {
  struct Page {
    stbrp_context context;
    // With as many nodes as the page is wide, stb_rect_pack works in single-pixel columns and does
    // not round widths up.
    std::vector<stbrp_node> nodes = std::vector<stbrp_node>(kEdge);
    std::shared_ptr<Texture2D> texture;
  };
  auto start = std::chrono::steady_clock::now();
  // The context keeps pointers into itself and into nodes, so a Page must not move. Holding it by
  // unique_ptr keeps its address when the vector grows.
  std::vector<std::unique_ptr<Page>> pages;
  auto newPage = [&] {
    auto p = std::make_unique<Page>();
    stbrp_init_target(&p->context, kEdge, kEdge, p->nodes.data(), kEdge);
    p->texture = std::make_shared<Texture2D>(kEdge, kEdge, Orbitex::DynamicAtlasConfig::kTextureFormat);
    p->texture->SetPixels32(0, 0, kEdge, kEdge, clear);
    p->texture->Apply(false);
    pages.push_back(std::move(p));
    return pages.back().get();
  };
  newPage();
  int placed = 0;
  for (const auto& t : textures) {
    stbrp_rect r{};
    // A 128-wide texture asks for 132. The clamp lets one that nearly fills a page still fit an
    // empty one: 1022 asks for 1024, not 1026.
    r.w = std::min(t->width() + kPadding, kEdge);
    r.h = std::min(t->height() + kPadding, kEdge);
    Page* into = nullptr;
    // Oldest page first. Each context remembers its skyline between calls, so packing one
    // rectangle at a time adds to what is there.
    for (auto& p : pages)
      if (stbrp_pack_rects(&p->context, &r, 1) && r.was_packed) {
        into = p.get();
        break;
      }
    if (!into) {
      into = newPage();
      stbrp_pack_rects(&into->context, &r, 1);
    }
    // The copy starts at the rectangle's corner with the unpadded size, so the spare 4 pixels lie
    // after the texture on both axes.
    if (r.was_packed && into->texture->CopyRegion(*t, 0, 0, t->width(), t->height(), r.x, r.y)) ++placed;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (placed != kTextures) std::fprintf(stderr, "stb_rect_pack placed %d of %d\n", placed, kTextures);
  return {seconds, PlacedPixels(textures) / (static_cast<double>(pages.size()) * kEdge * kEdge)};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // For 10 runs this averages v[5] and v[4]; for an odd count both indices name the same middle
  // element.
  return (v[v.size() / 2] + v[(v.size() - 1) / 2]) / 2;
}

}  // namespace

int main() {
  Engine::Debug::SetSink([](const Engine::LogEntry&) {});  // a new page's log lines are not the figure
  auto textures = MakeTextures();
  // Built once outside the clocks, so Peer pays for copying clear pixels into a page but not for
  // making them.
  const std::vector<Engine::Color32> clear(static_cast<std::size_t>(kEdge) * kEdge, Engine::Color32(0, 0, 0, 0));
  std::vector<double> ours, peer;
  double ourOccupancy = 0, peerOccupancy = 0;
  for (int run = 0; run < kRuns; ++run) {
    Result a = Ours(textures);
    Result b = Peer(textures, clear);
    ours.push_back(a.seconds / kTextures);
    peer.push_back(b.seconds / kTextures);
    ourOccupancy = a.occupancy;
    peerOccupancy = b.occupancy;
  }
  double o = Median(ours), p = Median(peer);
  std::printf("our placement: %.2f us per texture, occupancy %.3f\n", o * 1e6, ourOccupancy);
  std::printf("stb_rect_pack: %.2f us per texture, occupancy %.3f\n", p * 1e6, peerOccupancy);
  // Below 1 means our placement is faster; for the occupancy ratio below, above 1 means our pages
  // are fuller.
  std::printf("RATIO place_vs_stbrp %.2f\n", o / p);
  std::printf("RATIO occupancy_vs_stbrp %.2f\n", ourOccupancy / peerOccupancy);
  return 0;
}
