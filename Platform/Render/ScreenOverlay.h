// Drawing over the finished frame: after the overlay canvases, before the window shows it, headless too.
// The debug console draws its lists here. Pixels count from the top-left (x right, y down) and texture
// coordinates from the texture's top-left row, as immediate-mode UI lists give them.
//
// Invariants: one pass at a time, run once per drawn frame on the main thread; a pass that throws is
// logged and the frame goes on; every draw is blended and clipped to its rectangle.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace Engine {
class Texture;
}

namespace Engine::Render {

namespace detail {
struct Target;
}

struct OverlayVertex {
  float x = 0, y = 0;
  float u = 0, v = 0;
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct OverlayClip {
  int x = 0, y = 0, width = 0, height = 0;
};

class ScreenOverlay {
 public:
  using Pass = std::function<void(ScreenOverlay&)>;
  // Null removes the pass.
  static void SetPass(Pass pass);

  int Width() const;
  int Height() const;
  // Triangles, three indices into `vertices` each, textured by `texture` (uploaded once per version).
  // Indices outside the vertices drop the whole draw.
  void Draw(const std::shared_ptr<Texture>& texture, std::span<const OverlayVertex> vertices,
            std::span<const int> indices, OverlayClip clip);

  // The renderer's side: runs the pass over the screen target.
  static void Run(detail::Target& screen);

 private:
  explicit ScreenOverlay(detail::Target& target) : target_(target) {}
  detail::Target& target_;
};

}  // namespace Engine::Render
