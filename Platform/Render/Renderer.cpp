#include "Platform/Render/Renderer.h"

#include <SDL2/SDL.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Log/Debug.h"
#include "Platform/Render/Camera.h"
#include "Platform/SharedLibrary/SharedLibrary.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace Engine::Render {

namespace {

#define SDL_FUNCTIONS(X)                                                                                       \
  X(SDL_SetHint) X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_GetError) X(SDL_CreateRGBSurfaceWithFormat) \
  X(SDL_FreeSurface) X(SDL_CreateSoftwareRenderer) X(SDL_DestroyRenderer) X(SDL_SetRenderDrawColor)          \
  X(SDL_SetRenderDrawBlendMode) X(SDL_RenderClear) X(SDL_RenderFillRect) X(SDL_CreateTexture)               \
  X(SDL_UpdateTexture) X(SDL_DestroyTexture) X(SDL_SetTextureBlendMode) X(SDL_SetTextureColorMod)           \
  X(SDL_SetTextureAlphaMod) X(SDL_RenderCopy) X(SDL_RenderReadPixels)
struct SdlApi {
  SDL_FUNCTIONS(LUMEKO_LIBRARY_FIELD)
};

const SdlApi* Sdl() {
  static LazyLibrary<SdlApi> sdl("libSDL2-2.0.so.0", [](SharedLibrary& l, SdlApi& a) { SDL_FUNCTIONS(LUMEKO_LIBRARY_BIND) });
  return sdl.Get();
}

// A texture uploaded once per version of its source.
struct Uploaded {
  std::weak_ptr<Assets::Texture2D> source;
  std::uint64_t version = 0;
  SDL_Texture* texture = nullptr;
  bool opaque = false;
};

struct State {
  bool running = false;
  bool videoStarted = false;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  int width = 0, height = 0;
  bool drawn = false;
  std::uint64_t frames = 0;
  std::map<const Assets::Texture2D*, Uploaded> textures;
};

State& S() {
  static State s;
  return s;
}

void DropTextures(const SdlApi& sdl) {
  for (auto& [key, u] : S().textures) sdl.SDL_DestroyTexture(u.texture);
  S().textures.clear();
}

void FreeTarget(const SdlApi& sdl) {
  auto& s = S();
  DropTextures(sdl);
  if (s.renderer) sdl.SDL_DestroyRenderer(s.renderer);
  if (s.surface) sdl.SDL_FreeSurface(s.surface);
  s.renderer = nullptr;
  s.surface = nullptr;
  s.drawn = false;
}

// The surface and its renderer at the screen's current size.
bool EnsureTarget(const SdlApi& sdl) {
  auto& s = S();
  int w = std::max(1, Screen::width()), h = std::max(1, Screen::height());
  if (s.renderer && s.width == w && s.height == h) return true;
  FreeTarget(sdl);
  if (!s.videoStarted) {
    // No display: the dummy video driver, unless the environment names one.
    sdl.SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    s.videoStarted = sdl.SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  s.surface = sdl.SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  if (s.surface) s.renderer = sdl.SDL_CreateSoftwareRenderer(s.surface);
  if (!s.renderer) {
    Debug::LogError(std::string("renderer: no software renderer: ") + sdl.SDL_GetError());
    FreeTarget(sdl);
    return false;
  }
  s.width = w;
  s.height = h;
  return true;
}

SDL_Texture* TextureOf(const SdlApi& sdl, const std::shared_ptr<Assets::Texture2D>& t, bool* opaque) {
  auto& cache = S().textures;
  Uploaded& u = cache[t.get()];
  if (u.texture && (u.source.expired() || u.source.lock() != t)) {
    sdl.SDL_DestroyTexture(u.texture);
    u = {};
  }
  if (!u.texture) {
    u.texture = sdl.SDL_CreateTexture(S().renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, t->width(), t->height());
    if (!u.texture) return nullptr;
    u.source = t;
    u.version = 0;
  }
  if (u.version != t->version()) {
    sdl.SDL_UpdateTexture(u.texture, nullptr, t->rgba().data(), t->width() * 4);
    u.version = t->version();
    u.opaque = t->format() == TextureFormat::RGB24;
    if (!u.opaque) {
      u.opaque = true;
      const auto& px = t->rgba();
      for (std::size_t i = 3; i < px.size() && u.opaque; i += 4) u.opaque = px[i] == 255;
    }
  }
  *opaque = u.opaque;
  return u.texture;
}

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// Opaque textures are copied as they are, so a full-screen capture shows again pixel for pixel.
void Draw(const SdlApi& sdl, const std::shared_ptr<Assets::Texture2D>& texture, Color tint, const SDL_Rect& dst) {
  SDL_Renderer* r = S().renderer;
  if (!texture) {
    sdl.SDL_SetRenderDrawBlendMode(r, tint.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    sdl.SDL_SetRenderDrawColor(r, Channel(tint.r), Channel(tint.g), Channel(tint.b), Channel(tint.a));
    sdl.SDL_RenderFillRect(r, &dst);
    return;
  }
  bool opaque = false;
  SDL_Texture* t = TextureOf(sdl, texture, &opaque);
  if (!t) return;
  bool plain = opaque && tint.a >= 1;
  sdl.SDL_SetTextureBlendMode(t, plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  sdl.SDL_SetTextureColorMod(t, Channel(tint.r), Channel(tint.g), Channel(tint.b));
  sdl.SDL_SetTextureAlphaMod(t, Channel(tint.a));
  sdl.SDL_RenderCopy(r, t, nullptr, &dst);
}

bool Visible(const Behaviour& b) { return b.isActiveAndEnabled(); }

void DrawSprites(const SdlApi& sdl, Camera* camera) {
  const auto& s = S();
  float size = camera ? std::max(camera->orthographicSize, 1e-4f) : 5.f;
  float ppu = s.height / (2 * size);  // screen pixels per world unit
  Vector3 eye = camera ? camera->transform()->position() : Vector3{};
  for (SpriteRenderer* sr : Object::FindObjectsOfType<SpriteRenderer>()) {
    if (!Visible(*sr) || !sr->sprite() || !sr->sprite()->texture()) continue;
    const auto& tex = sr->sprite()->texture();
    Vector3 p = sr->transform()->position(), scale = sr->transform()->lossyScale();
    float w = tex->width() / 100.f * scale.x * ppu, h = tex->height() / 100.f * scale.y * ppu;
    float cx = (p.x - eye.x) * ppu + s.width / 2.f, cy = s.height / 2.f - (p.y - eye.y) * ppu;
    SDL_Rect dst{static_cast<int>(std::lround(cx - w / 2)), static_cast<int>(std::lround(cy - h / 2)),
                 static_cast<int>(std::lround(std::fabs(w))), static_cast<int>(std::lround(std::fabs(h)))};
    Draw(sdl, tex, sr->color, dst);
  }
}

void DrawCanvases(const SdlApi& sdl) {
  const auto& s = S();
  std::vector<Canvas*> roots;
  for (Canvas* c : Object::FindObjectsOfType<Canvas>())
    if (Visible(*c) && c->isRootCanvas() && c->renderMode != RenderMode::WorldSpace) roots.push_back(c);
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : roots) {
    for (UI::Image* image : c->GetComponentsInChildren<UI::Image>()) {
      if (!Visible(*image) || !image->rectTransform()) continue;
      Vector3 corners[4];
      image->rectTransform()->GetWorldCorners(corners);
      float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
      for (const auto& k : corners) x0 = std::min(x0, k.x), x1 = std::max(x1, k.x), y0 = std::min(y0, k.y), y1 = std::max(y1, k.y);
      // Canvas coordinates are screen pixels from the bottom-left; the surface's rows run top down.
      SDL_Rect dst{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(s.height - y1)),
                   static_cast<int>(std::lround(x1 - x0)), static_cast<int>(std::lround(y1 - y0))};
      std::shared_ptr<Assets::Texture2D> tex;
      if (image->sprite() && image->sprite()->texture()) tex = image->sprite()->texture();
      else if (image->material()) tex = image->material()->mainTexture();
      Draw(sdl, tex, image->color, dst);
    }
  }
}

}  // namespace

bool Renderer::RenderFrame() {
  const SdlApi* sdl = Sdl();
  if (!sdl || !EnsureTarget(*sdl)) return false;
  auto& s = S();
  for (auto it = s.textures.begin(); it != s.textures.end();) {
    if (it->second.source.expired()) {
      sdl->SDL_DestroyTexture(it->second.texture);
      it = s.textures.erase(it);
    } else {
      ++it;
    }
  }
  Camera* camera = Camera::main();
  Color clear = camera ? camera->backgroundColor : Color::black();
  sdl->SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
  sdl->SDL_SetRenderDrawColor(s.renderer, Channel(clear.r), Channel(clear.g), Channel(clear.b), 255);
  sdl->SDL_RenderClear(s.renderer);
  DrawSprites(*sdl, camera);
  DrawCanvases(*sdl);
  s.drawn = true;
  ++s.frames;
  return true;
}

bool Renderer::ReadScreen(int x, int y, int w, int h, std::vector<std::uint8_t>& rgba) {
  const SdlApi* sdl = Sdl();
  auto& s = S();
  if (!sdl || !s.drawn || w <= 0 || h <= 0) return false;
  rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
  SDL_Rect area{x, y, w, h};
  return sdl->SDL_RenderReadPixels(s.renderer, &area, SDL_PIXELFORMAT_ABGR8888, rgba.data(), w * 4) == 0;
}

bool Renderer::Start() {
  const SdlApi* sdl = Sdl();
  if (!sdl) return false;
  // Frames and captures are megabytes each (1280x720 RGBA: 3.6 MB). glibc raises its mmap threshold to
  // the size of the first such block freed, after which they come from the heap and stay resident once
  // freed: every switch after the first kept one more capture's worth (22.6 MB then 26.2 MB resident).
  // A fixed threshold keeps blocks from 1 MB up in mappings of their own, given back when freed.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  S().running = true;
  PlayerLoop::SetFrameRenderer([] { RenderFrame(); });
  Assets::Texture2D::SetScreenReader(&Renderer::ReadScreen);
  return true;
}

void Renderer::Stop() {
  PlayerLoop::SetFrameRenderer(nullptr);
  Assets::Texture2D::SetScreenReader(nullptr);
  if (const SdlApi* sdl = Sdl()) {
    FreeTarget(*sdl);
    if (S().videoStarted) sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  S().videoStarted = false;
  S().running = false;
}

bool Renderer::IsRunning() { return S().running; }
std::uint64_t Renderer::FrameCount() { return S().frames; }

void Renderer::SaveFrame(const std::string& path) {
  auto& s = S();
  std::vector<std::uint8_t> rgba;
  if (!ReadScreen(0, 0, s.width, s.height, rgba)) throw std::runtime_error("no frame drawn yet: " + path);
  std::string png;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size); },
      &png, s.width, s.height, 4, rgba.data(), s.width * 4);
  if (png.empty()) throw std::runtime_error("PNG encoding failed: " + path);
  Files::ReplaceFile(path, png);
}

}  // namespace Engine::Render

namespace Engine {

Camera* Camera::main() {
  Camera* any = nullptr;
  for (Camera* c : Object::FindObjectsOfType<Camera>()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject()->CompareTag("MainCamera")) return c;
    if (!any) any = c;
  }
  return any;
}

}  // namespace Engine
