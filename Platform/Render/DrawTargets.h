// Internal to Platform/Render: the SDL table, the draw targets (the screen, render textures) and the
// one way geometry reaches SDL_RenderGeometry. Not for callers outside this folder.
#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <memory>

#include "Platform/Core/Color.h"
#include "Platform/Graphics/DrawGeometry.h"
#include "Platform/SharedLibrary/SharedLibrary.h"

namespace Engine {
class RenderTexture;
class Texture;
}

namespace Engine::Render::detail {

#define LUMEKO_SDL_RENDER_FUNCTIONS(X)                                                                         \
  X(SDL_SetHint) X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_GetError) X(SDL_CreateRGBSurfaceWithFormat) \
  X(SDL_CreateRGBSurfaceWithFormatFrom) X(SDL_FreeSurface) X(SDL_CreateSoftwareRenderer) X(SDL_DestroyRenderer) \
  X(SDL_SetRenderDrawColor) X(SDL_SetRenderDrawBlendMode) X(SDL_RenderClear) X(SDL_CreateTexture)           \
  X(SDL_UpdateTexture) X(SDL_DestroyTexture) X(SDL_SetTextureBlendMode) X(SDL_SetTextureColorMod)           \
  X(SDL_SetTextureAlphaMod) X(SDL_RenderCopy) X(SDL_RenderReadPixels) X(SDL_RenderGeometry)                 \
  X(SDL_RenderPresent) X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_CreateRenderer) X(SDL_GetRendererInfo) \
  X(SDL_PollEvent) X(SDL_RenderFlush) X(SDL_SetTextureScaleMode) X(SDL_GetCurrentVideoDriver)         \
  X(SDL_RenderSetClipRect)
struct SdlApi {
  LUMEKO_SDL_RENDER_FUNCTIONS(LUMEKO_LIBRARY_FIELD)
};
const SdlApi* Sdl();

// A place to draw: an SDL renderer and its size; render textures' renderers draw over their pixels.
struct Target;
// The screen (made at the screen's current size); null when SDL2 cannot draw.
Target* Screen();
// The target of a render texture; null when SDL2 cannot draw.
Target* Of(RenderTexture& texture);
// The active render target's (the screen when none).
Target* Active();
int Width(const Target& t);
int Height(const Target& t);
void Clear(Target& t, Color c);
// Maps a geometry vertex to target pixels (x right, y down); false culls the triangle. Maps that are
// affine in x and y (cameras that look straight, pixel maps) also carry their terms, out =
// (p - from) * scale + to per axis, so a draw of 40,000 vertices makes no call per point.
struct Projection {
  std::function<bool(const Vector3& world, SDL_FPoint& out)> map;  // unused when affine
  bool affine = false;
  SDL_FPoint from{}, scale{}, to{};

  template <class F>
  Projection(F f) : map(std::move(f)) {}  // NOLINT: any map converts
  Projection(SDL_FPoint from_, SDL_FPoint scale_, SDL_FPoint to_) : affine(true), from(from_), scale(scale_), to(to_) {}
  bool operator()(const Vector3& p, SDL_FPoint& out) const {
    if (!affine) return map(p, out);
    out = {(p.x - from.x) * scale.x + to.x, (p.y - from.y) * scale.y + to.y};
    return true;
  }
};
// Draws the triangles; `forceOpaque` writes without blending (blits).
void Draw(Target& t, const DrawGeometry& g, const Projection& project, bool forceOpaque = false);
// After drawing into a render texture: its pixels are current and its version moves on.
void Finish(Target& t);
// The target's SDL renderer, and a texture uploaded to it (once per version); null when SDL refuses it.
SDL_Renderer* RendererOf(Target& t);
SDL_Texture* Upload(Target& t, const std::shared_ptr<Texture>& texture);

}  // namespace Engine::Render::detail
