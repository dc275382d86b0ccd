// The pass drawn over the finished frame, through SDL_RenderGeometry like everything else.
#include "Platform/Render/ScreenOverlay.h"

#include <exception>
#include <vector>

#include "Platform/Log/Debug.h"
#include "Platform/Render/DrawTargets.h"

namespace Engine::Render {

namespace {
// The pass lives in a function-local static, built on first call, so SetPass also works from
// another file's static initialiser.
ScreenOverlay::Pass& CurrentPass() {
  static ScreenOverlay::Pass pass;
  return pass;
}
}  // namespace

void ScreenOverlay::SetPass(Pass pass) { CurrentPass() = std::move(pass); }

int ScreenOverlay::Width() const { return detail::Width(target_); }
int ScreenOverlay::Height() const { return detail::Height(target_); }

void ScreenOverlay::Draw(const std::shared_ptr<Texture>& texture, std::span<const OverlayVertex> vertices,
                         std::span<const int> indices, OverlayClip clip) {
  if (!texture || indices.size() < 3 || clip.width <= 0 || clip.height <= 0) return;
  // Every index is checked before the first SDL call, so one bad index leaves the target as it
  // was.
  for (int i : indices)
    if (i < 0 || static_cast<std::size_t>(i) >= vertices.size()) return;
  const detail::SdlApi* sdl = detail::Sdl();
  SDL_Texture* sdlTexture = detail::Upload(target_, texture);
  if (!sdl || !sdlTexture) return;
  // Kept between calls so its capacity is reused; each draw resizes it and overwrites every
  // element.
  static thread_local std::vector<SDL_Vertex> verts;
  verts.resize(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const OverlayVertex& v = vertices[i];
    verts[i] = SDL_Vertex{{v.x, v.y}, {v.r, v.g, v.b, v.a}, {v.u, v.v}};
  }
  SDL_Renderer* renderer = detail::RendererOf(target_);
  SDL_Rect area{clip.x, clip.y, clip.width, clip.height};
  sdl->SDL_RenderSetClipRect(renderer, &area);
  // SDL keeps the blend mode with the texture, so it is set again for each draw.
  sdl->SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
  // The count is rounded down to whole triangles: 8 indices give 8 / 3 * 3 = 6, and the last two
  // are ignored.
  sdl->SDL_RenderGeometry(renderer, sdlTexture, verts.data(), static_cast<int>(verts.size()), indices.data(),
                          static_cast<int>(indices.size() / 3 * 3));
  // The clip rectangle is renderer state that outlasts the draw; null turns clipping off, or later
  // drawing would be cut to this area.
  sdl->SDL_RenderSetClipRect(renderer, nullptr);
}

void ScreenOverlay::Run(detail::Target& screen) {
  auto& pass = CurrentPass();
  if (!pass) return;
  ScreenOverlay overlay(screen);
  try {
    pass(overlay);
  } catch (const std::exception& e) {
    Debug::LogException(e);
  }
}

}  // namespace Engine::Render
