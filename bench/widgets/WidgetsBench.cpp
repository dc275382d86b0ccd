// The widgets benchmark's driver: a scroll list of 1,000 cells (a 4-column grid laid out by a
// GridLayoutGroup and fitted by a ContentSizeFitter, each cell an image and a text) in a masked viewport
// at 1280x720 headless, dragged up and down by the scripted pointer for 300 frames, no frame written.
// Our frame (input, event system, scroll, layout, canvas and the renderer through SDL_RenderGeometry)
// against a plain loop that submits, frame for frame, the triangles our canvas drew (recorded outside
// the timed frames) straight through SDL_RenderGeometry on SDL's software renderer, one call per
// graphic as ours makes. Prints the median of each, in milliseconds.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/Screen.h"
#include "Platform/Font/Text.h"
#include "Platform/Input/Input.h"
#include "Platform/Input/ScriptedPointer.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Layout/ContentSizeFitter.h"
#include "Platform/UI/Layout/GridLayoutGroup.h"
#include "Platform/UI/RectMask2D.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Widgets/ScrollRect.h"
#include "Platform/Render/Renderer.h"

namespace {

using namespace Engine;

// The two benchmark halves share these sizes, so the recorded positions can be replayed without
// scaling.
constexpr int kWidth = 1280, kHeight = 720, kCells = 1000, kColumns = 4;
// The 300 timed frames cover two whole 150-frame cycles of DragY. The warm-up frames run before
// the timed ones in both Ours and Plain.
constexpr int kFrames = 300, kWarmUp = 10;
constexpr float kDt = 1.0f / 60;

// Takes its own copy because nth_element reorders it. With an even count this is the upper of the
// two middle values: index 150 of 300. The list must not be empty.
double Median(std::vector<double> ms) {
  std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
  return ms[ms.size() / 2];
}

// Creating the object with RectTransform as its transform type is what makes the static_cast on
// return valid. A null parent leaves the box at the root, as for the canvas.
RectTransform& Box(const std::string& name, Transform* parent) {
  GameObject& go = GameObject::Create<RectTransform>(name);
  if (parent) go.transform()->SetParent(parent, false);
  return *static_cast<RectTransform*>(go.transform());
}

// Anchors at opposite corners with a zero size delta make the box as large as its parent, whatever
// size that has.
void Stretch(RectTransform& rt) {
  rt.SetAnchorMin({0, 0});
  rt.SetAnchorMax({1, 1});
  rt.SetSizeDelta({0, 0});
  rt.SetAnchoredPosition({0, 0});
}

// The pointer's y on frame `i`: down 12 px a frame for 75 frames, then up, then down again.
float DragY(int i) {
  // At i = 0 this gives 600, at i = 75 it gives 600 - 900 = -300, and at i = 149 it is back to
  // 588. Frame 150 starts the same path again.
  int phase = i % 150;
  return 600.f - 12.f * static_cast<float>(phase < 75 ? phase : 150 - phase);
}

using Recorded = std::vector<std::vector<DrawGeometry>>;  // per frame, what each drawn graphic gave

// Builds the list, drags it and returns the median frame time, or -1 if the renderer does not
// start. It fills `frames` with one record for each timed frame, which Plain replays later.
double Ours(Recorded& frames, int& cellsMade) {
  PlayerLoop loop;
  Screen::SetResolution(kWidth, kHeight);
  if (!Render::Renderer::Start()) return -1;
  Input::Reset();
  GameObject::Create("EventSystem").AddComponent<EventSystems::EventSystem>();
  RectTransform& canvas = Box("Canvas", nullptr);
  canvas.gameObject()->AddComponent<Canvas>();
  canvas.gameObject()->AddComponent<EventSystems::GraphicRaycaster>();

  RectTransform& list = Box("List", &canvas);
  list.SetSizeDelta({1200, 680});
  list.gameObject()->AddComponent<UI::Image>().color = Color(0.9f, 0.9f, 0.85f, 1);
  auto& scroll = list.gameObject()->AddComponent<UI::ScrollRect>();
  RectTransform& view = Box("View", &list);
  Stretch(view);
  view.gameObject()->AddComponent<RectMask2D>();
  RectTransform& content = Box("Content", &view);
  // Anchored and pivoted at the top edge, the content grows downwards when the fitter sets its
  // height, so the first row keeps its place.
  content.SetAnchorMin({0, 1});
  content.SetAnchorMax({1, 1});
  content.SetPivot({0.5f, 1});
  content.SetSizeDelta({0, 0});
  auto& grid = content.gameObject()->AddComponent<UI::GridLayoutGroup>();
  // Four columns take 4 * 285 + 3 * 10 = 1170 px of the 1200 px list. The 250 rows need 250 * 110
  // + 249 * 10 = 29,990 px, far more than the 680 px viewport shows.
  grid.SetCellSize({285, 110});
  grid.SetSpacing({10, 10});
  grid.SetConstraint(UI::GridLayoutGroup::Constraint::FixedColumnCount);
  grid.SetConstraintCount(kColumns);
  content.gameObject()->AddComponent<UI::ContentSizeFitter>().SetVerticalFit(UI::ContentSizeFitter::FitMode::PreferredSize);
  scroll.SetViewport(&view);
  scroll.SetContent(&content);
  scroll.horizontal = false;
  scroll.inertia = false;

  // Filled in creation order: the background, then each cell's image before its label. Plain
  // submits the records in this same order, so a text must come after the image it lies on.
  std::vector<const Graphic*> graphics{list.gameObject()->GetComponent<UI::Image>()};
  for (int i = 0; i < kCells; ++i) {
    RectTransform& cell = Box("Cell" + std::to_string(i), &content);
    auto& image = cell.gameObject()->AddComponent<UI::Image>();
    image.color = Color(0.2f + 0.6f * static_cast<float>(i % 7) / 7, 0.5f, 0.3f + 0.6f * static_cast<float>(i % 5) / 5, 1);
    RectTransform& label = Box("Label", &cell);
    Stretch(label);
    auto& text = label.gameObject()->AddComponent<UI::Text>();
    text.SetText("Cell " + std::to_string(i + 1));
    text.fontSize = 28;
    text.alignment = TextAnchor::MiddleCenter;
    graphics.push_back(&image);
    graphics.push_back(&text);
  }
  cellsMade = kCells;

  // First-time work, such as laying out 1,000 cells, falls into these untimed frames.
  for (int i = 0; i < kWarmUp; ++i) loop.RunFrame(kDt);
  // The pointer is placed before the press, and a frame runs before the first timed move, so that
  // the press is handled on its own and the timed frames hold only dragging.
  ScriptedPointer::MoveTo({640, DragY(0)});
  ScriptedPointer::Press();
  loop.RunFrame(kDt);
  std::vector<double> ms;
  for (int i = 1; i <= kFrames; ++i) {
    // Moved before the clock starts, so only the frame's response to the pointer is timed.
    ScriptedPointer::MoveTo({640, DragY(i)});
    auto start = std::chrono::steady_clock::now();
    loop.RunFrame(kDt);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    // The clock has already stopped, so copying the geometry costs the measurement nothing. A
    // graphic that reports no geometry leaves no entry, hence the number of entries may differ
    // between frames.
    auto& frame = frames.emplace_back();
    for (const Graphic* g : graphics) {
      DrawGeometry out;
      if (g->DrawnGeometry(out)) frame.push_back(std::move(out));
    }
  }
  // One more frame lets the release be handled while the renderer still runs.
  ScriptedPointer::Release();
  loop.RunFrame(kDt);
  Render::Renderer::Stop();
  return Median(ms);
}

// Clamps first, so that a value outside 0 to 1 cannot wrap in 8 bits, then rounds: 0.5 becomes
// 127.5 + 0.5 = 128.
SDL_Color Byte(Color c) {
  auto b = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255 + 0.5f); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Replays the recorded frames through SDL alone and returns the median. It needs at least one
// frame, since the replay takes the frame number modulo their count.
double Plain(const Recorded& frames) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  // One SDL texture for each distinct source texture, all uploaded before any timing, so the timed
  // loop only looks them up.
  std::map<const Texture*, SDL_Texture*> textures;
  for (const auto& frame : frames)
    for (const auto& g : frame)
      if (g.texture && !textures.count(g.texture.get())) {
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, g.texture->width(),
                                           g.texture->height());
        // The pitch is in bytes: four for each pixel of a row.
        SDL_UpdateTexture(t, nullptr, g.texture->rgba().data(), g.texture->width() * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        textures[g.texture.get()] = t;
      }
  // Kept outside the frame function so its memory is reused from one graphic to the next.
  std::vector<SDL_Vertex> verts;
  std::size_t f = 0;
  auto frame = [&] {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const auto& g : frames[f]) {
      verts.resize(g.vertices.size());
      for (std::size_t i = 0; i < g.vertices.size(); ++i) {
        const DrawVertex& v = g.vertices[i];
        // Our y grows upwards and SDL's downwards, so y = 700 becomes 720 - 700 = 20. The v
        // coordinate is turned over for the same reason.
        verts[i] = {{v.position.x, kHeight - v.position.y}, Byte(v.color), {v.uv.x, 1 - v.uv.y}};
      }
      SDL_RenderGeometry(r, g.texture ? textures[g.texture.get()] : nullptr, verts.data(), static_cast<int>(verts.size()),
                         g.indices.data(), static_cast<int>(g.indices.size()));
    }
    SDL_RenderPresent(r);
    f = (f + 1) % frames.size();
  };
  for (int i = 0; i < kWarmUp; ++i) frame();
  // The warm-up advanced the counter to 10. Without the reset the timed frames would not start
  // with the first recorded one.
  f = 0;
  std::vector<double> ms;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    auto start = std::chrono::steady_clock::now();
    frame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  // Textures go before the renderer that made them, and the renderer before the surface it draws
  // on.
  for (auto& [_, t] : textures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
  return Median(ms);
}

}  // namespace

int main() {
  Recorded frames;
  int cells = 0;
  double ours = Ours(frames, cells);
  // Also keeps the divisions by frames.size() below from dividing by zero.
  if (ours < 0 || frames.empty()) {
    std::fprintf(stderr, "widgets_bench: the renderer did not start\n");
    return 1;
  }
  // Counted over all frames and divided by their number when printed. Three indices make a
  // triangle.
  std::size_t drawn = 0, triangles = 0;
  for (const auto& fr : frames)
    for (const auto& g : fr) ++drawn, triangles += g.indices.size() / 3;
  // With nothing drawn, both sides would time empty frames and the comparison would mean nothing.
  if (triangles == 0) {
    std::fprintf(stderr, "widgets_bench: the list drew nothing\n");
    return 1;
  }
  double plain = Plain(frames);
  std::printf("cells: %d, graphics drawn a frame: %.1f, triangles a frame: %.1f\n", cells,
              static_cast<double>(drawn) / frames.size(), static_cast<double>(triangles) / frames.size());
  std::printf("plain SDL frame: %.3f ms (median of %d)\n", plain, kFrames);
  std::printf("our frame: %.3f ms (median of %d)\n", ours, kFrames);
  return 0;
}
