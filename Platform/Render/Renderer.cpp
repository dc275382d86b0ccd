// The frame renderer: targets, texture uploads, cameras and canvases through SDL_RenderGeometry, the
// window and its events.
#include "Platform/Render/Renderer.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>

#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/RenderTexture.h"
#include "Platform/Graphics/Renderer.h"
#include "Platform/Graphics/SortingLayer.h"
#include "Platform/Input/Input.h"
#include "Platform/Log/Debug.h"
#include "Platform/Render/DrawTargets.h"
#include "Platform/Render/ImageConversion.h"
#include "Platform/Render/ScreenOverlay.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"

namespace Engine::Render {

namespace detail {

// Turns the scene into pixels through SDL2, loaded at run time; a null API means there is nothing
// to draw with. A frame goes through the cameras, then the overlay canvases, then the screen
// overlay. Drawables fill a geometry buffer, which is projected, tinted and drawn with textures
// uploaded per target. One shared state holds the screen's target and one per render texture, made
// on first use. Starting installs the hooks that lead here; stopping removes them before freeing
// targets. Window events are translated into engine input.
const SdlApi* Sdl() {
  static LazyLibrary<SdlApi> sdl("libSDL2-2.0.so.0", [](SharedLibrary& l, SdlApi& a) { LUMEKO_SDL_RENDER_FUNCTIONS(LUMEKO_LIBRARY_BIND) });
  return sdl.Get();
}

// A texture uploaded once per version of its source, per target renderer.
struct Uploaded {
  // The source's version at the last copy; a different version() triggers a new one.
  std::uint64_t version = 0;
  // Belongs to the renderer that created it and cannot be used with another, hence one map of
  // uploads per target.
  SDL_Texture* texture = nullptr;
  // True when the format has no alpha or each alpha byte is 255; lets Draw copy instead of blend.
  bool opaque = false;
};

// Something that can be drawn into, with the renderer for it and the textures uploaded to that
// renderer. Uploads are keyed by instance id, so a source that is gone can be noticed without
// following a pointer.
struct Target {
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;  // owned, or null for a window's renderer
  int width = 0, height = 0;
  InstanceId texture = 0;            // the render texture drawn into, 0 for the screen
  RenderTexture* pixels = nullptr;   // its object while it lives
  std::map<InstanceId, Uploaded> uploads;
};

namespace {

// What the renderer keeps between frames. The screen target belongs either to the window or to a
// surface in memory, never to both.
struct State {
  bool running = false;
  bool videoStarted = false;
  SDL_Window* window = nullptr;
  std::unique_ptr<Target> screen;
  std::map<InstanceId, std::unique_ptr<Target>> textures;  // render textures' targets by instance id
  // Set once a whole frame is on the screen target and cleared when that target is replaced;
  // ReadScreen refuses while it is false.
  bool drawn = false;
  // Counts on over Stop and a new Start.
  std::uint64_t frames = 0;
};

State& S() {
  static State s;
  return s;
}

void FreeUploads(const SdlApi& sdl, Target& t) {
  for (auto& [id, u] : t.uploads) sdl.SDL_DestroyTexture(u.texture);
  t.uploads.clear();
}

// Goes from uploads to renderer to surface, because textures live in the renderer and a software
// renderer draws into the surface. Copes with a half-built target, and leaves the pointer null.
void FreeTarget(const SdlApi& sdl, std::unique_ptr<Target>& t) {
  if (!t) return;
  FreeUploads(sdl, *t);
  if (t->renderer) sdl.SDL_DestroyRenderer(t->renderer);
  // For a render texture this frees only SDL's surface header; the pixels were lent by the texture
  // and stay with it.
  if (t->surface) sdl.SDL_FreeSurface(t->surface);
  t.reset();
}

// Starts SDL's video subsystem unless it is already running. The driver is chosen at that moment,
// so a running dummy driver has to be quit before a display can be used, as OpenWindow does.
bool StartVideo(const SdlApi& sdl, bool display) {
  auto& s = S();
  if (s.videoStarted) return true;
  // No display: the dummy video driver, unless the environment names one.
  if (!display) sdl.SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  s.videoStarted = sdl.SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  return s.videoStarted;
}

// Clamps, then rounds to nearest: 0.5 gives 127.5 and so 128, and 1.7 gives 255.
Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// Returns the copy of a texture that belongs to this target's renderer, creating it on first use
// and refilling it when the version differs. Null when SDL cannot create it, in which case the
// opaque flag is left unwritten.
SDL_Texture* Upload(const SdlApi& sdl, Target& target, const std::shared_ptr<Texture>& t, bool* opaque) {
  // A render texture drawn into this frame is read as its pixels stand.
  if (auto* rt = dynamic_cast<RenderTexture*>(t.get())) {
    // Finish flushes drawing still queued for that texture and marks its pixels changed, which
    // must happen before versions are compared below. The target being drawn into is left out.
    auto it = S().textures.find(rt->GetInstanceID());
    if (it != S().textures.end() && it->second.get() != &target) Finish(*it->second);
  }
  // The first lookup adds an empty entry. If creation fails the entry keeps its null texture, so
  // the next draw tries again.
  Uploaded& u = target.uploads[t->GetInstanceID()];
  if (!u.texture) {
    u.texture = sdl.SDL_CreateTexture(target.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, t->width(), t->height());
    if (!u.texture) return nullptr;
    // Tested first because the loaded library may lack this function.
    if (sdl.SDL_SetTextureScaleMode) sdl.SDL_SetTextureScaleMode(u.texture, SDL_ScaleModeNearest);
    u.version = 0;
  }
  if (u.version != t->version()) {
    const auto& px = t->rgba();
    sdl.SDL_UpdateTexture(u.texture, nullptr, px.data(), t->width() * 4);
    u.version = t->version();
    auto* t2 = dynamic_cast<Assets::Texture2D*>(t.get());
    // RGB24 counts as opaque without a look at its alpha bytes.
    u.opaque = t2 && t2->format() == TextureFormat::RGB24;
    if (!u.opaque) {
      u.opaque = true;
      // Looks at bytes 3, 7, 11 and so on, stopping at the first alpha below 255. The scan runs
      // once per version, not per draw.
      for (std::size_t i = 3; i < px.size() && u.opaque; i += 4) u.opaque = px[i] == 255;
    }
  }
  *opaque = u.opaque;
  return u.texture;
}

// Drops uploads of textures that are gone, and targets of render textures that are gone.
void Sweep(const SdlApi& sdl) {
  auto& s = S();
  auto sweepUploads = [&](Target& t) {
    for (auto it = t.uploads.begin(); it != t.uploads.end();) {
      if (!Object::FindObjectFromInstanceID(it->first)) {
        sdl.SDL_DestroyTexture(it->second.texture);
        // erase returns the following entry, so the iterator is advanced by hand only in the other
        // branch.
        it = t.uploads.erase(it);
      } else {
        ++it;
      }
    }
  };
  if (s.screen) sweepUploads(*s.screen);
  for (auto it = s.textures.begin(); it != s.textures.end();) {
    if (!Object::FindObjectFromInstanceID(it->first)) {
      FreeTarget(sdl, it->second);
      it = s.textures.erase(it);
    } else {
      sweepUploads(*it->second);
      ++it;
    }
  }
}

}  // namespace

// Returns the target for the screen. With a window that is the window's target as it stands;
// without one it is a software target of the engine's screen size, rebuilt when that size changes.
// Null when SDL or its software renderer is not to be had.
Target* Screen() {
  const SdlApi* sdl = Sdl();
  if (!sdl) return nullptr;
  auto& s = S();
  int w = std::max(1, Engine::Screen::width()), h = std::max(1, Engine::Screen::height());
  if (s.window) return s.screen.get();
  if (s.screen && s.screen->width == w && s.screen->height == h) return s.screen.get();
  FreeTarget(*sdl, s.screen);
  // The new surface holds no frame yet, so reading the screen has to fail until one is complete.
  s.drawn = false;
  StartVideo(*sdl, false);
  auto t = std::make_unique<Target>();
  // On a little-endian machine this packed format lies in memory as R, G, B, A bytes, the order
  // the engine's pixel buffers use.
  t->surface = sdl->SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  if (t->surface) t->renderer = sdl->SDL_CreateSoftwareRenderer(t->surface);
  if (!t->renderer) {
    Debug::LogError(std::string("renderer: no software renderer: ") + sdl->SDL_GetError());
    FreeTarget(*sdl, t);
    return nullptr;
  }
  t->width = w;
  t->height = h;
  s.screen = std::move(t);
  return s.screen.get();
}

// Returns the target that draws into a render texture, made at its first use and kept until the
// texture is gone or the renderer is torn down. Null on failure, with the error logged.
Target* Of(RenderTexture& texture) {
  const SdlApi* sdl = Sdl();
  if (!sdl) return nullptr;
  // Adds an empty slot that is either filled at the end or erased on failure. References into a
  // std::map stay valid while other entries come and go.
  auto& slot = S().textures[texture.GetInstanceID()];
  if (slot) return slot.get();
  StartVideo(*sdl, false);
  auto t = std::make_unique<Target>();
  t->texture = texture.GetInstanceID();
  // Not owned: Finish looks the id up before it follows this pointer.
  t->pixels = &texture;
  t->width = texture.width();
  t->height = texture.height();
  // The renderer draws straight into the texture's pixels (kept at a fixed size for its life).
  t->surface = sdl->SDL_CreateRGBSurfaceWithFormatFrom(texture.mutableRgba().data(), t->width, t->height, 32,
                                                       t->width * 4, SDL_PIXELFORMAT_ABGR8888);
  if (t->surface) t->renderer = sdl->SDL_CreateSoftwareRenderer(t->surface);
  if (!t->renderer) {
    Debug::LogError(std::string("renderer: no renderer for a render texture: ") + sdl->SDL_GetError());
    FreeTarget(*sdl, t);
    // Removes the empty slot again; the reference to it is dead from here on.
    S().textures.erase(texture.GetInstanceID());
    return nullptr;
  }
  slot = std::move(t);
  return slot.get();
}

// Chooses where drawing goes when no camera decides it: the active render texture if there is one,
// otherwise the screen. May be null, like the two it calls.
Target* Active() {
  const auto& active = RenderTexture::active();
  return active ? Of(*active) : Screen();
}

int Width(const Target& t) { return t.width; }
int Height(const Target& t) { return t.height; }

void Clear(Target& t, Color c) {
  const SdlApi* sdl = Sdl();
  sdl->SDL_SetRenderDrawBlendMode(t.renderer, SDL_BLENDMODE_NONE);
  // The screen is always cleared to full alpha; a render texture keeps the alpha of the colour.
  sdl->SDL_SetRenderDrawColor(t.renderer, Channel(c.r), Channel(c.g), Channel(c.b), t.texture ? Channel(c.a) : 255);
  sdl->SDL_RenderClear(t.renderer);
}

// Only which integer lies within 1e-3 matters, so halves may go either way: this is std::round's
// answer wherever it counts, without a library call per coordinate.
float Snapped(float v) {
  // From 2^23 = 8388608 upwards a float has no fraction. Written as a negated test so that NaN,
  // which fails every comparison, also returns here and never reaches the integer cast.
  if (!(std::fabs(v) < 8388608.f)) return v;  // whole already, or not finite
  // Adds a half away from zero, then truncates: 99.9995 becomes 100.4995 and gives 100, and
  // -2.0004 becomes -2.5004 and gives -2. Both lie within 1e-3 and are snapped, while 100.25 stays
  // as it is.
  float r = static_cast<float>(static_cast<std::int32_t>(v < 0 ? v - 0.5f : v + 0.5f));
  return std::fabs(v - r) < 1e-3f ? r : v;
}

// Draws one drawable's triangles with a single SDL call: vertices are projected and tinted,
// triangles with an unprojected corner are left out, and the texture is uploaded if needed.
// Indices must point into the vertex list. Returns without drawing when no triangle is left or a
// needed texture is not available.
void Draw(Target& t, const DrawGeometry& g, const Projection& project, bool forceOpaque) {
  if (g.indices.empty()) return;
  const SdlApi* sdl = Sdl();
  Color tint = g.material ? g.material->color : Color::white();
  bool opaquePipeline = forceOpaque || (g.material && g.material->shader() && g.material->shader()->pipeline() == ShaderPipeline::Opaque);
  // Kept per thread so their capacity is reused. Nothing called from here may enter Draw again on
  // the same thread before SDL has taken the arrays.
  static thread_local std::vector<SDL_Vertex> verts;
  static thread_local std::vector<int> indices;
  static thread_local std::vector<char> ok;
  verts.resize(g.vertices.size());
  ok.assign(g.vertices.size(), 0);
  bool allOpaque = true, allProjected = true;
  // Quads share one colour over their corners: converted once per run of equal colours.
  Color lastColor;
  SDL_Color lastConverted{};
  bool haveLast = false;
  // Projected in a pass of their own: the rest then runs without waiting on each result.
  for (std::size_t i = 0; i < g.vertices.size(); ++i) ok[i] = project(g.vertices[i].position, verts[i].position);
  for (std::size_t i = 0; i < g.vertices.size(); ++i) {
    const DrawVertex& v = g.vertices[i];
    SDL_Vertex& o = verts[i];
    allProjected = allProjected && ok[i];
    // World-to-pixel arithmetic leaves aligned corners a hair off whole pixels; SDL then scales what it
    // would copy (2.4 times slower for 2,000 sprites), so such corners are put back on the pixel.
    o.position.x = Snapped(o.position.x);
    o.position.y = Snapped(o.position.y);
    // Compares the colour before tinting, bit for bit, so a quad with four equal corners is
    // converted once. haveLast is needed because lastColor holds no vertex's colour at first.
    if (!haveLast || std::memcmp(&v.color, &lastColor, sizeof(Color)) != 0) {
      Color c = v.color * tint;
      lastConverted = {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
      lastColor = v.color;
      haveLast = true;
    }
    o.color = lastConverted;
    allOpaque = allOpaque && o.color.a == 255;
    o.tex_coord = {v.uv.x, 1 - v.uv.y};  // texture rows are stored top down
  }
  const std::vector<int>* drawn = &g.indices;
  // Integer division cuts off an incomplete last triangle: 8 indices give 6.
  std::size_t whole = g.indices.size() / 3 * 3;
  if (!allProjected || whole != g.indices.size()) {
    indices.clear();
    for (std::size_t i = 0; i < whole; i += 3) {
      int a = g.indices[i], b = g.indices[i + 1], c = g.indices[i + 2];
      // One corner that did not project drops the whole triangle; it is not cut at the near plane.
      if (ok[static_cast<std::size_t>(a)] && ok[static_cast<std::size_t>(b)] && ok[static_cast<std::size_t>(c)])
        indices.insert(indices.end(), {a, b, c});
    }
    drawn = &indices;
  }
  if (drawn->empty()) return;
  SDL_Texture* texture = nullptr;
  bool textureOpaque = true;
  std::shared_ptr<Texture> source = g.texture;
  // A shader that names another texture property takes its picture from the material, not from the
  // geometry.
  if (g.material && g.material->shader() && g.material->shader()->textureProperty() != "_MainTex") {
    source = g.material->GetTexture(g.material->shader()->textureProperty());
    if (!source) return;  // the pipeline shows nothing without its texture
  }
  if (source) {
    texture = Upload(*sdl, t, source, &textureOpaque);
    if (!texture) return;
  }
  // What is opaque throughout is copied as it is, so a full-screen capture shows again pixel for pixel.
  SDL_BlendMode blend = opaquePipeline || (allOpaque && textureOpaque) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  // SDL takes the blend mode from the texture if there is one, and from the renderer only for
  // untextured geometry.
  if (texture) {
    sdl->SDL_SetTextureBlendMode(texture, blend);
  } else {
    sdl->SDL_SetRenderDrawBlendMode(t.renderer, blend);
  }
  sdl->SDL_RenderGeometry(t.renderer, texture, verts.data(), static_cast<int>(verts.size()), drawn->data(),
                          static_cast<int>(drawn->size()));
}

SDL_Renderer* RendererOf(Target& t) { return t.renderer; }

SDL_Texture* Upload(Target& t, const std::shared_ptr<Texture>& texture) {
  bool opaque = false;
  // A Target exists only after SDL was loaded, so the API pointer can be followed without a test.
  return Upload(*Sdl(), t, texture, &opaque);
}

// Ends drawing into a render texture: queued SDL commands are carried out, then the pixels are
// marked changed so that copies of them get renewed. Does nothing for the screen, whose texture id
// is 0.
void Finish(Target& t) {
  if (!t.texture) return;
  const SdlApi* sdl = Sdl();
  if (sdl->SDL_RenderFlush) sdl->SDL_RenderFlush(t.renderer);
  // The id is looked up first because the render texture may already be gone while its target
  // still stands.
  if (Object::FindObjectFromInstanceID(t.texture)) t.pixels->MarkChanged();
}

}  // namespace detail

namespace {

using namespace detail;

// Drawables' geometry is their own code: a failure skips that one, logged.
template <class F>
void Guarded(F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Debug::LogException(e);
  }
}

// World points through a camera into a target of w x h pixels (y down).
Projection CameraProjection(const Camera& cam, int w, int h) {
  Transform* t = cam.transform();
  Quaternion inv = t->rotation().Inverse();
  Vector3 eye = t->position();
  bool ortho = cam.orthographic;
  // Pixels per world unit. The view is twice orthographicSize high, so size 5 on 720 rows gives
  // 72. The floor of 1e-6 prevents a division by zero.
  float ppu = ortho ? h / (2 * std::max(cam.orthographicSize, 1e-6f)) : 0;
  // Focal length in pixels; dividing by 360 both halves the angle and turns degrees into radians.
  // A field of view of 90 on 720 rows gives 360 / tan(45°) = 360.
  float focal = ortho ? 0 : (h / 2.f) / std::tan(cam.fieldOfView * 3.14159265358979f / 360.f);
  float nearPlane = cam.nearClipPlane;
  bool turned = !(inv.x == 0 && inv.y == 0 && inv.z == 0 && inv.w == 1);
  // The same sums as below, reordered only where addition commutes.
  if (ortho && !turned) return Projection({eye.x, eye.y}, {ppu, -ppu}, {w / 2.f, h / 2.f});
  // Captures by value, since the projection is used after this function has returned.
  return [=](const Vector3& world, SDL_FPoint& out) {
    Vector3 c = turned ? inv * (world - eye) : world - eye;
    if (ortho) {
      // With 72 pixels per unit on 1280 x 720, a point one unit right of and one above the eye
      // lands on (712, 288).
      out = {w / 2.f + c.x * ppu, h / 2.f - c.y * ppu};
      return true;
    }
    // False tells Draw to leave out the triangles that use this point.
    if (c.z < nearPlane) return false;
    out = {w / 2.f + c.x / c.z * focal, h / 2.f - c.y / c.z * focal};
    return true;
  };
}

// Canvas pixels count from the bottom and target rows from the top, so y becomes h - y: on 720
// rows, 700 lands on 20.
Projection PixelProjection(int h) { return Projection({0, 0}, {1, -1}, {0, static_cast<float>(h)}); }

// Bit n of the mask admits layer n. The range test comes first because shifting by a negative
// amount or by 32 and more is undefined.
bool InMask(int mask, const GameObject& go) {
  int layer = go.layer();
  return layer >= 0 && layer < 32 && (static_cast<unsigned>(mask) & (1u << layer));
}

// One geometry buffer per nesting level of drawing, kept between frames: a frame's vertices run to
// megabytes, and fresh ones each frame were mapped and faulted in anew (15 % of a frame of 10,000
// particles). A level's buffer stays its own while a drawable's code draws another camera inside it.
class ScratchGeometry {
 public:
  ScratchGeometry() {
    // A deque keeps references to its elements valid when one is added at the end, so outer
    // levels' pointers survive; a vector could move the buffers.
    if (Pool().size() <= Depth()) Pool().emplace_back();
    g_ = &Pool()[Depth()++];
  }
  ~ScratchGeometry() {
    g_->Clear();
    --Depth();
  }
  // A copy would lower the depth twice and hand one buffer to two levels.
  ScratchGeometry(const ScratchGeometry&) = delete;
  ScratchGeometry& operator=(const ScratchGeometry&) = delete;
  DrawGeometry& operator*() { return *g_; }

 private:
  static std::deque<DrawGeometry>& Pool() {
    static thread_local std::deque<DrawGeometry> pool;
    return pool;
  }
  static std::size_t& Depth() {
    static thread_local std::size_t depth = 0;
    return depth;
  }
  DrawGeometry* g_;
};

// Draws the canvas's active graphics in the order the child search returns them, later ones over
// earlier ones. One buffer serves them in turn and is cleared before each.
void DrawCanvas(Target& target, Canvas& canvas, const Projection& project) {
  ScratchGeometry scratch;
  DrawGeometry& g = *scratch;
  for (Graphic* graphic : canvas.GetComponentsInChildren<Graphic>()) {
    if (!graphic->isActiveAndEnabled()) continue;
    g.Clear();
    // Stays false when the graphic's code throws, so geometry it filled only partly is not drawn.
    bool has = false;
    Guarded([&] { has = graphic->DrawnGeometry(g); });
    if (has) Draw(target, g, project);
  }
}

// One item of a camera's back-to-front list.
struct Item {
  int layer, order;
  float distance;
  // Order of collection, the last tie-break.
  std::size_t seq;
  // Exactly one of renderer and canvas is set; the drawing loop tells the kinds apart by canvas.
  Engine::Renderer* renderer;
  Canvas* canvas;
};

// Clears as the camera asks, gathers the renderers and canvases it can see into one list, sorts
// that back to front and draws it. Canvases and renderers share the list so that they can overlap
// in either order.
void DrawCamera(Camera& cam, Target& target) {
  int w = Width(target), h = Height(target);
  switch (cam.clearFlags) {
    // Skybox is filled with the background colour just like SolidColor; the other flags leave the
    // picture as it is.
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor: Clear(target, cam.backgroundColor); break;
    default: break;
  }
  Projection project = CameraProjection(cam, w, h);
  std::vector<Item> items;
  std::size_t seq = 0;
  for (Engine::Renderer* r : Object::FindObjectsOfType<Engine::Renderer>()) {
    if (!r->isActiveAndEnabled() || !InMask(cam.cullingMask, *r->gameObject())) continue;
    Vector3 c = cam.WorldToCameraSpace(r->bounds().center);
    // An orthographic camera sorts by depth along its view axis, a perspective one by true
    // distance: a centre at (3, 0, 4) counts as 4 or as 5.
    float d = cam.orthographic ? c.z : c.magnitude();
    items.push_back({SortingLayer::GetLayerValueFromID(r->sortingLayerID), r->sortingOrder, d, seq++, r, nullptr});
  }
  for (Canvas* c : Object::FindObjectsOfType<Canvas>()) {
    // Overlay canvases are left to RenderFrame, which draws them after all cameras.
    if (!c->isActiveAndEnabled() || !c->isRootCanvas() || c->isOverlay() || !InMask(cam.cullingMask, *c->gameObject())) continue;
    // A ScreenSpaceCamera canvas shows only in its own camera, whereas other modes pass this test
    // for any camera.
    if (c->renderMode == RenderMode::ScreenSpaceCamera && c->renderCamera() != &cam) continue;
    c->FitToScreen();
    float d = c->renderMode == RenderMode::ScreenSpaceCamera ? c->planeDistance : cam.WorldToCameraSpace(c->transform()->position()).z;
    items.push_back({SortingLayer::GetLayerValueFromID(c->sortingLayerID), c->sortingOrder, d, seq++, nullptr, c});
  }
  // Layer value decides first, then sorting order, and distance only between equals: order 1 at
  // distance 50 is drawn after, and so over, order 0 at distance 2.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.distance != b.distance) return a.distance > b.distance;  // far to near
    return a.seq < b.seq;
  });
  // Canvas items take the next nesting level's buffer inside DrawCanvas, so this one is not
  // disturbed.
  ScratchGeometry scratch;
  DrawGeometry& g = *scratch;
  for (const Item& item : items) {
    if (item.canvas) {
      DrawCanvas(target, *item.canvas, project);
      continue;
    }
    g.Clear();
    bool has = false;
    Guarded([&] { has = item.renderer->Geometry(g); });
    if (has) Draw(target, g, project);
  }
}

// Collects the image effects on the camera's object, in component order, which is the order they
// are applied in. An effect that is also a Behaviour counts only while active and enabled.
std::vector<IImageEffect*> EffectsOf(Camera& cam) {
  std::vector<IImageEffect*> out;
  for (Component* c : cam.gameObject()->GetAllComponents()) {
    auto* e = dynamic_cast<IImageEffect*>(c);
    auto* b = dynamic_cast<Behaviour*>(c);
    if (e && (!b || b->isActiveAndEnabled())) out.push_back(e);
  }
  return out;
}

// Copies a texture over a whole target, unblended.
void CopyOver(Target& target, const std::shared_ptr<Texture>& source) {
  // The quad covers the target from its lower-left corner. Forcing opaque makes the copy take over
  // alpha too instead of blending with it.
  DrawGeometry g;
  int w = Width(target), h = Height(target);
  Vector3 corners[4] = {{0, 0, 0}, {0, static_cast<float>(h), 0}, {static_cast<float>(w), static_cast<float>(h), 0},
                        {static_cast<float>(w), 0, 0}};
  g.AddQuad(corners, Color::white());
  g.texture = source;
  Draw(target, g, PixelProjection(h), true);
}

// Draws one camera into its target, post-processed by the image effects on its object.
void RenderCamera(Camera& cam) {
  // Without effects the camera draws straight into its target. With effects it draws into a
  // temporary, the effects pass the picture along, and the last result is copied over the target.
  Target* target = cam.targetTexture ? Of(*cam.targetTexture) : Screen();
  if (!target) return;
  auto effects = EffectsOf(cam);
  if (effects.empty()) {
    DrawCamera(cam, *target);
    Finish(*target);
  } else {
    int w = Width(*target), h = Height(*target);
    // Two temporaries of the target's size trade places after each effect, so what one effect
    // wrote is what the next one reads.
    auto source = RenderTexture::GetTemporary(w, h, 24);
    auto destination = RenderTexture::GetTemporary(w, h, 24);
    Target* src = Of(*source);
    if (!src) return;
    // The picture so far, so cameras that do not clear keep what lies under them.
    if (cam.clearFlags == CameraClearFlags::Depth || cam.clearFlags == CameraClearFlags::Nothing) {
      std::vector<std::uint8_t> px;
      if (target->texture) px = target->pixels->rgba();
      else if (S().drawn) Renderer::ReadScreen(0, 0, w, h, px);
      // Sizes must agree. A copy of equal size goes into the storage already there, which SDL's
      // surface points at; another size could move it. px stays empty if there was nothing to
      // read.
      if (px.size() == source->rgba().size()) source->mutableRgba() = px;
    }
    DrawCamera(cam, *src);
    Finish(*src);
    for (IImageEffect* effect : effects) {
      // Starting from the source picture means that an effect which draws nothing passes it on
      // unchanged.
      destination->mutableRgba() = source->rgba();
      destination->MarkChanged();
      Guarded([&] { effect->OnRenderImage(source, destination); });
      if (Target* d = Of(*destination)) Finish(*d);
      // After the last swap, source holds the final picture, which is what CopyOver takes.
      std::swap(source, destination);
    }
    CopyOver(*target, source);
    Finish(*target);
    RenderTexture::ReleaseTemporary(source);
    RenderTexture::ReleaseTemporary(destination);
  }
  // Runs after Finish on either path, so the callbacks find the target's pixels up to date.
  cam.RunPostRender();
}

void PumpEvents();

}  // namespace

// Draws one complete frame: cameras, overlay canvases by sorting order, then the screen overlay.
// Returns false, with no frame counted, when there is no screen target.
bool Renderer::RenderFrame() {
  const SdlApi* sdl = Sdl();
  Target* screen = sdl ? detail::Screen() : nullptr;
  if (!screen) return false;
  Sweep(*sdl);
  auto cameras = Camera::allCameras();
  bool screenCleared = false;
  for (Camera* cam : cameras) screenCleared = screenCleared || !cam->targetTexture;
  // With no camera drawing to the screen nothing else would clear it, and the last frame would
  // show beneath the overlays.
  if (!screenCleared) Clear(*screen, Color::black());
  for (Camera* cam : cameras) RenderCamera(*cam);
  std::vector<Canvas*> overlays;
  for (Canvas* c : Object::FindObjectsOfType<Canvas>())
    if (c->isActiveAndEnabled() && c->isRootCanvas() && c->isOverlay()) overlays.push_back(c);
  // Stable, so canvases with equal sorting order keep the order they were found in.
  std::stable_sort(overlays.begin(), overlays.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  Projection pixels = PixelProjection(Height(*screen));
  for (Canvas* c : overlays) {
    c->FitToScreen();
    DrawCanvas(*screen, *c, pixels);
  }
  ScreenOverlay::Run(*screen);
  // Only a window needs presenting; without one the frame already lies in the surface.
  if (S().window) sdl->SDL_RenderPresent(screen->renderer);
  S().drawn = true;
  ++S().frames;
  return true;
}

// Copies an area of the last frame, with (x, y) counted from the top left and rows top down.
// Returns false before the first complete frame, for an empty area, or when SDL cannot read.
bool Renderer::ReadScreen(int x, int y, int w, int h, std::vector<std::uint8_t>& rgba) {
  const SdlApi* sdl = Sdl();
  auto& s = S();
  if (!sdl || !s.drawn || !s.screen || w <= 0 || h <= 0) return false;
  rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
  SDL_Rect area{x, y, w, h};
  if (sdl->SDL_RenderReadPixels(s.screen->renderer, &area, SDL_PIXELFORMAT_ABGR8888, rgba.data(), w * 4) != 0) return false;
  // Sets each alpha byte to 255, so a capture is opaque whatever blending left in the screen's
  // alpha.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

namespace {
// Texture2D::ReadPixels: (x, y) from the lower-left of the active target.
bool ReadActive(int x, int y, int w, int h, std::vector<std::uint8_t>& rgba) {
  const auto& active = RenderTexture::active();
  // Turns a lower-left origin into a top-left one: on 720 rows, an area 100 high at y = 20 starts
  // at row 720 - 120 = 600.
  if (!active) return Renderer::ReadScreen(x, Engine::Screen::height() - (y + h), w, h, rgba);
  // Drawing still queued for this render texture has to reach its pixels before they are read.
  if (auto it = S().textures.find(active->GetInstanceID()); it != S().textures.end()) Finish(*it->second);
  int tw = active->width(), th = active->height();
  if (w <= 0 || h <= 0) return false;
  rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
  const auto& px = active->rgba();
  // May be negative, or run past the last row; such rows and columns are skipped below and keep
  // the zeros from assign.
  int top = th - (y + h);
  for (int row = 0; row < h; ++row) {
    int sy = top + row;
    if (sy < 0 || sy >= th) continue;
    for (int col = 0; col < w; ++col) {
      int sx = x + col;
      if (sx < 0 || sx >= tw) continue;
      std::copy_n(&px[(static_cast<std::size_t>(sy) * tw + sx) * 4], 4, &rgba[(static_cast<std::size_t>(row) * w + col) * 4]);
    }
  }
  return true;
}
}  // namespace

// Connects the renderer to the engine by three hooks: the frame, the reading of pixels, and single
// cameras drawn on request. No target is made yet, as these come with the first draw. False when
// SDL cannot be loaded.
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
  Assets::Texture2D::SetScreenReader(&ReadActive);
  Camera::SetRenderHook([](Camera& cam) { RenderCamera(cam); });
  return true;
}

// Takes the hooks away first so that nothing asks for a frame while targets are being freed. The
// window goes after its renderer, and the video subsystem last.
void Renderer::Stop() {
  PlayerLoop::SetFrameRenderer(nullptr);
  Assets::Texture2D::SetScreenReader(nullptr);
  Camera::SetRenderHook(nullptr);
  auto& s = S();
  if (const SdlApi* sdl = Sdl()) {
    for (auto& [id, t] : s.textures) FreeTarget(*sdl, t);
    s.textures.clear();
    FreeTarget(*sdl, s.screen);
    if (s.window) sdl->SDL_DestroyWindow(s.window);
    s.window = nullptr;
    if (s.videoStarted) sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  s.drawn = false;
  s.videoStarted = false;
  s.running = false;
}

bool Renderer::IsRunning() { return S().running; }
std::uint64_t Renderer::FrameCount() { return S().frames; }
bool Renderer::HasWindow() { return S().window != nullptr; }

// Reports SDL's name for the renderer behind the screen, creating the screen target if there is
// none yet. Empty when that fails.
std::string Renderer::ScreenRendererName() {
  const SdlApi* sdl = Sdl();
  Target* t = sdl ? detail::Screen() : nullptr;
  SDL_RendererInfo info{};
  if (!t || sdl->SDL_GetRendererInfo(t->renderer, &info) != 0 || !info.name) return "";
  return info.name;
}

// Moves the screen from memory to a visible window. True if one is already open; otherwise a
// failure fills in the error, undoes what was started and leaves videoStarted false, so that a
// later draw can start headless video again.
bool Renderer::OpenWindow(const std::string& title, std::string& error) {
  const SdlApi* sdl = Sdl();
  auto& s = S();
  if (!sdl) {
    error = "SDL2 could not be opened";
    return false;
  }
  if (s.window) return true;
  if (s.videoStarted) {
    // Headless video was started by an earlier draw; start again with the display's driver.
    for (auto& [id, t] : s.textures) FreeTarget(*sdl, t);
    s.textures.clear();
    FreeTarget(*sdl, s.screen);
    sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // StartVideo returns early while this is true and would keep the old driver.
    s.videoStarted = false;
  }
  if (!StartVideo(*sdl, true)) {
    error = std::string("no display: ") + sdl->SDL_GetError();
    return false;
  }
  // SDL falls back to drivers that show nothing (offscreen, dummy): that is no display either.
  const char* driver = sdl->SDL_GetCurrentVideoDriver();
  std::string name = driver ? driver : "";
  // SDL can report success with one of these drivers, so the name is checked as well as the
  // result.
  if (name.empty() || name == "offscreen" || name == "dummy" || name == "evdev") {
    error = "no display (SDL's video driver is \"" + name + "\")";
    sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s.videoStarted = false;
    return false;
  }
  int w = std::max(1, Engine::Screen::width()), h = std::max(1, Engine::Screen::height());
  s.window = sdl->SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_SHOWN);
  if (!s.window) {
    error = std::string("no window: ") + sdl->SDL_GetError();
    sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s.videoStarted = false;
    return false;
  }
  auto t = std::make_unique<Target>();
  t->renderer = sdl->SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
  // Software drawing is the second choice, when no accelerated renderer can be made.
  if (!t->renderer) t->renderer = sdl->SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (!t->renderer) {
    error = std::string("no renderer for the window: ") + sdl->SDL_GetError();
    sdl->SDL_DestroyWindow(s.window);
    s.window = nullptr;
    sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s.videoStarted = false;
    return false;
  }
  t->width = w;
  t->height = h;
  s.screen = std::move(t);
  s.drawn = false;
  // PumpEvents returns at once when no window is open, so the source does nothing after the window
  // is closed by Stop.
  Input::AddSource([] { PumpEvents(); });
  return true;
}

namespace {

// The keys text fields edit with, as keyboard events (their text comes as SDL_TEXTINPUT).
void PushEditingKey(const SDL_Keysym& k) {
  static const std::pair<SDL_Keycode, KeyCode> keys[] = {
      {SDLK_BACKSPACE, KeyCode::Backspace}, {SDLK_TAB, KeyCode::Tab},         {SDLK_RETURN, KeyCode::Return},
      {SDLK_ESCAPE, KeyCode::Escape},       {SDLK_DELETE, KeyCode::Delete},   {SDLK_KP_ENTER, KeyCode::KeypadEnter},
      {SDLK_UP, KeyCode::UpArrow},          {SDLK_DOWN, KeyCode::DownArrow},  {SDLK_RIGHT, KeyCode::RightArrow},
      {SDLK_LEFT, KeyCode::LeftArrow},      {SDLK_HOME, KeyCode::Home},       {SDLK_END, KeyCode::End},
      {SDLK_a, KeyCode::A},                 {SDLK_c, KeyCode::C},             {SDLK_v, KeyCode::V},
      {SDLK_x, KeyCode::X}};
  for (const auto& [sym, key] : keys)
    if (k.sym == sym) {
      // Either of the two Shift or Ctrl keys sets its flag. Keys not in the table send nothing
      // from here.
      Input::PushKeyboardEvent({key, {}, (k.mod & KMOD_SHIFT) != 0, (k.mod & KMOD_CTRL) != 0});
      return;
    }
}

// Empties SDL's event queue and passes each event on as engine input, with y turned to count from
// the bottom.
void PumpEvents() {
  const SdlApi* sdl = Sdl();
  if (!sdl || !S().window) return;
  int h = std::max(1, Engine::Screen::height()), w = std::max(1, Engine::Screen::width());
  SDL_Event e;
  // SDL counts y from the top; the engine from the bottom.
  while (sdl->SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: Application::Quit(); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Application::SetFocus(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Application::SetFocus(false);
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) Application::Quit();
        break;
      case SDL_MOUSEMOTION:
        // SDL also makes mouse events out of touches; they are dropped because the finger events
        // below report the same touch.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        Input::SetMousePosition({static_cast<float>(e.motion.x), static_cast<float>(h - e.motion.y), 0});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        // The position goes first, so the button change is taken at the place of the click.
        Input::SetMousePosition({static_cast<float>(e.button.x), static_cast<float>(h - e.button.y), 0});
        Input::SetMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL: Input::SetMouseScrollDelta({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)}); break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        Input::SetTouchSupported(true);
        int id = static_cast<int>(e.tfinger.fingerId);
        // Finger positions are fractions of the window: (0.25, 0.25) on 1280 x 720 becomes (320,
        // 540).
        Vector2 p{e.tfinger.x * w, (1 - e.tfinger.y) * h};
        if (e.type == SDL_FINGERDOWN) Input::FingerDown(id, p);
        else if (e.type == SDL_FINGERMOTION) Input::FingerMove(id, p);
        else Input::FingerUp(id, p);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_ESCAPE) Input::SetKey(KeyCode::Escape, e.type == SDL_KEYDOWN);
        else if (e.key.keysym.sym == SDLK_SPACE) Input::SetKey(KeyCode::Space, e.type == SDL_KEYDOWN);
        else if (e.key.keysym.sym == SDLK_RETURN) Input::SetKey(KeyCode::Return, e.type == SDL_KEYDOWN);
        // Comes on top of the key state set above. SDL repeats key-down events while a key is
        // held, so a held Backspace keeps sending editing events.
        if (e.type == SDL_KEYDOWN) PushEditingKey(e.key.keysym);
        break;
      case SDL_TEXTINPUT: Input::PushKeyboardEvent({KeyCode::None, e.text.text, false, false}); break;
      default: break;
    }
  }
}

}  // namespace

// Writes the last frame to a PNG file, and throws if there is none or encoding fails.
void Renderer::SaveFrame(const std::string& path) {
  auto& s = S();
  std::vector<std::uint8_t> rgba;
  // Without a screen target both sizes are 0, which ReadScreen refuses.
  int w = s.screen ? s.screen->width : 0, h = s.screen ? s.screen->height : 0;
  if (!ReadScreen(0, 0, w, h, rgba)) throw std::runtime_error("no frame drawn yet: " + path);
  // Encoding is finished before ReplaceFile is called, so a failure there leaves an existing file
  // untouched.
  Files::ReplaceFile(path, EncodePng(w, h, rgba));
}

}  // namespace Engine::Render
