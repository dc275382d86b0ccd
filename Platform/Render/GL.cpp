// Immediate-mode quads and blits over the draw targets.
#include "Platform/Render/GL.h"

#include <algorithm>
#include <vector>

#include "Platform/Graphics/RenderTexture.h"
#include "Platform/Log/Debug.h"
#include "Platform/Render/DrawTargets.h"
#include "Platform/Render/Graphics.h"

namespace Engine {

namespace {
// Collects vertices in one static GlState between Begin and End, then draws them in a single call
// to the active target. Colour and texture coordinates are stored with each vertex, while the
// material and matrix are read once at End and so apply to the whole batch. The matrix stack holds
// only a kind, which End turns into a mapping to pixels. Blit and CopyTexture use none of this
// state.
enum class Matrix { Identity, Ortho, Pixel };
struct GlState {
  // Never empty: it starts with one entry and PopMatrix keeps the last, so back() is valid.
  std::vector<Matrix> stack{Matrix::Identity};
  std::shared_ptr<Material> pass;
  // -1 means outside Begin and End, where Vertex3 and End do nothing.
  int mode = -1;
  Engine::Color color = Engine::Color::white();
  Vector2 uv{};
  DrawGeometry geometry;
  int pending = 0;  // vertices of the current primitive
};
GlState& G() {
  static GlState s;
  return s;
}
}  // namespace

void GL::Clear(bool, bool clearColor, Engine::Color c, float) {
  // Depth arguments are ignored, so a depth-only clear has no effect.
  if (!clearColor) return;
  if (auto* t = Render::detail::Active()) {
    Render::detail::Clear(*t, c);
    Render::detail::Finish(*t);
  }
}
// Duplicates the top, so a later Load changes only the copy and PopMatrix restores the earlier
// kind.
void GL::PushMatrix() { G().stack.push_back(G().stack.back()); }
void GL::PopMatrix() {
  if (G().stack.size() > 1) G().stack.pop_back();
  else Debug::LogWarning("GL.PopMatrix without a PushMatrix");
}
void GL::LoadIdentity() { G().stack.back() = Matrix::Identity; }
void GL::LoadOrtho() { G().stack.back() = Matrix::Ortho; }
void GL::LoadPixelMatrix() { G().stack.back() = Matrix::Pixel; }
void GL::SetPass(const std::shared_ptr<Material>& material) { G().pass = material; }

void GL::Begin(int mode) {
  auto& g = G();
  g.mode = mode;
  // Only geometry restarts; colour, texture coordinates and material carry over from earlier
  // calls.
  g.geometry.Clear();
  g.pending = 0;
}
void GL::Color(Engine::Color c) { G().color = c; }
void GL::TexCoord2(float u, float v) { G().uv = {u, v}; }

void GL::Vertex3(float x, float y, float z) {
  auto& g = G();
  if (g.mode < 0) return;
  g.geometry.vertices.push_back({{x, y, z}, g.color, g.uv});
  // n counts the new vertex, so n - 1 is its index.
  int n = static_cast<int>(g.geometry.vertices.size());
  ++g.pending;
  if (g.mode == TRIANGLES && g.pending == 3) {
    g.geometry.indices.insert(g.geometry.indices.end(), {n - 3, n - 2, n - 1});
    g.pending = 0;
  } else if (g.mode == QUADS && g.pending == 4) {
    // Splits the quad along its first and third corners: the second quad has n = 8 and adds 4, 5,
    // 6 and 4, 6, 7. Vertices of an unfinished primitive get no indices and are not drawn.
    g.geometry.indices.insert(g.geometry.indices.end(), {n - 4, n - 3, n - 2, n - 4, n - 2, n - 1});
    g.pending = 0;
  }
}

void GL::End() {
  auto& g = G();
  if (g.mode < 0) return;
  // Reset before the early return, so the batch is closed even when nothing can be drawn.
  g.mode = -1;
  auto* t = Render::detail::Active();
  if (!t || g.geometry.indices.empty()) return;
  g.geometry.material = g.pass;
  g.geometry.texture = g.pass ? g.pass->mainTexture() : nullptr;
  float w = static_cast<float>(Render::detail::Width(*t)), h = static_cast<float>(Render::detail::Height(*t));
  Matrix m = g.stack.back();
  // Target y runs down, so each kind flips it. On an 800 by 600 target, Ortho (0.25, 0.75) lands
  // at (200, 150), Pixel (10, 20) at (10, 580) and Identity (0, 0) at (400, 300). z is ignored and
  // nothing is culled.
  Render::detail::Draw(*t, g.geometry, [m, w, h](const Vector3& p, SDL_FPoint& out) {
    switch (m) {
      case Matrix::Ortho: out = {p.x * w, (1 - p.y) * h}; break;
      case Matrix::Pixel: out = {p.x, h - p.y}; break;
      default: out = {(p.x + 1) / 2 * w, (1 - (p.y + 1) / 2) * h}; break;
    }
    return true;
  });
  Render::detail::Finish(*t);
}

// Also drops the held material and any unbalanced pushes.
void GL::Reset() { G() = GlState{}; }

void Graphics::Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& destination,
                    const std::shared_ptr<Material>& material) {
  // A null destination means the screen, even while a render texture is active.
  Render::detail::Target* t = destination ? Render::detail::Of(*destination) : Render::detail::Screen();
  if (!t) return;
  std::shared_ptr<Texture> tex = source ? source : (material ? material->mainTexture() : nullptr);
  float w = static_cast<float>(Render::detail::Width(*t)), h = static_cast<float>(Render::detail::Height(*t));
  DrawGeometry g;
  // Corners are in pixels with y up; the mapping below flips them, so y = 0 becomes the bottom
  // edge h.
  Vector3 corners[4] = {{0, 0, 0}, {0, h, 0}, {w, h, 0}, {w, 0, 0}};
  g.AddQuad(corners, Engine::Color::white());
  g.texture = tex;
  g.material = material;
  Render::detail::Draw(*t, g, [h](const Vector3& p, SDL_FPoint& out) {
    out = {p.x, h - p.y};
    return true;
  }, true);
  Render::detail::Finish(*t);
}

bool Graphics::CopyTexture(const std::shared_ptr<Texture>& source, const std::shared_ptr<Texture>& destination) {
  // Null textures also give false, and the test comes before any write to the destination.
  if (!source || !destination || source->width() != destination->width() || source->height() != destination->height())
    return false;
  destination->mutableRgba() = source->rgba();
  destination->MarkChanged();
  return true;
}

}  // namespace Engine
