// The frame benchmark's driver: 2,000 sprites (64x64 from 8 textures, alpha blended, placed from a fixed
// seed) and an overlay canvas of 50 images at 1280x720 headless, no frame written. Our frame (the
// renderer's RenderFrame) against a plain program issuing the same triangles through SDL_RenderGeometry
// on SDL's software renderer, one sprite at a time in the same order. Prints the median of 300 frames
// of each, in milliseconds.
#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "Platform/Assets/Sprite.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Render/Renderer.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"

namespace {

// Draws one generated layout twice, first with direct SDL calls and then as engine sprites and
// canvas images, and compares the frame times. MakeLayout fixes positions, texture choices and
// texels up front, and both sides only read them, so they get identical input. Layout coordinates
// are top-left pixels with y down, and Ours converts them to the engine's conventions while Plain
// uses them directly. Each side does its setup before passing a frame callable to MedianMs, and a
// negative result from Ours makes main fail.
constexpr int kWidth = 1280, kHeight = 720, kSprites = 2000, kImages = 50, kTextures = 8, kSide = 64;
constexpr int kFrames = 300, kWarmUp = 10;

// The texture number shares a float array with the coordinates. Values 0 to 7 are exact in a
// float, so casting back to int for indexing loses nothing.
struct Layout {
  std::vector<std::array<float, 3>> sprites;  // pixel x, pixel y (from the top), texture
  std::vector<std::array<float, 3>> images;
  std::vector<std::vector<std::uint8_t>> texels;  // RGBA, rows from the top
};

Layout MakeLayout() {
  Layout l;
  std::mt19937 rng(20261227);
  // The upper bounds, 1216 and 656, keep a whole 64-pixel quad on screen, so neither side has
  // clipped sprites. Rounding to whole pixels below keeps texels aligned with pixels.
  std::uniform_real_distribution<float> x(0, kWidth - kSide), y(0, kHeight - kSide);
  std::uniform_int_distribution<int> t(0, kTextures - 1);
  // Braced initialisers evaluate left to right, so the draws from the one generator come in a
  // fixed order: x, y, texture. Reordering them, or the two loops, changes the whole layout.
  for (int i = 0; i < kSprites; ++i) l.sprites.push_back({std::round(x(rng)), std::round(y(rng)), static_cast<float>(t(rng))});
  for (int i = 0; i < kImages; ++i) l.images.push_back({std::round(x(rng)), std::round(y(rng)), static_cast<float>(t(rng))});
  for (int k = 0; k < kTextures; ++k) {
    std::vector<std::uint8_t> px(kSide * kSide * 4);
    for (int row = 0; row < kSide; ++row)
      for (int col = 0; col < kSide; ++col) {
        std::uint8_t* p = &px[(static_cast<std::size_t>(row) * kSide + col) * 4];
        p[0] = static_cast<std::uint8_t>(col * 4);
        p[1] = static_cast<std::uint8_t>(row * 4);
        p[2] = static_cast<std::uint8_t>(k * 32);
        // An 8-texel checkerboard of opaque and translucent cells, with k shifting the pattern by
        // one cell. For k = 3, row 8, col 0 the sum is 1 + 0 + 3 = 4, which is even, so alpha is
        // 160.
        p[3] = static_cast<std::uint8_t>(((row / 8 + col / 8 + k) % 2) ? 255 : 160);
      }
    l.texels.push_back(std::move(px));
  }
  return l;
}

// Takes the value at index 150 of 300 sorted times, the upper middle one, so a few slow frames
// hardly move the result. Both sides go through it, which gives them the same warm-up.
template <class F>
double MedianMs(F frame) {
  for (int i = 0; i < kWarmUp; ++i) frame();
  std::vector<double> ms;
  for (int i = 0; i < kFrames; ++i) {
    auto start = std::chrono::steady_clock::now();
    frame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(ms.begin(), ms.begin() + kFrames / 2, ms.end());
  return ms[kFrames / 2];
}

double Ours(const Layout& l) {
  using namespace Engine;
  PlayerLoop loop;
  Screen::SetResolution(kWidth, kHeight);
  if (!Render::Renderer::Start()) return -1;
  GameObject& cam = GameObject::Create("Main Camera");
  cam.SetTag("MainCamera");
  auto& camera = cam.AddComponent<Camera>();
  camera.orthographicSize = kHeight / 200.f;  // 100 pixels a unit: a texel is a pixel
  cam.transform()->SetPosition({0, 0, -10});
  std::vector<std::shared_ptr<Sprite>> sprites;
  for (int k = 0; k < kTextures; ++k) {
    auto t = std::make_shared<Assets::Texture2D>(kSide, kSide, TextureFormat::RGBA32);
    for (int row = 0; row < kSide; ++row)
      for (int col = 0; col < kSide; ++col) {
        const std::uint8_t* p = &l.texels[k][(static_cast<std::size_t>(row) * kSide + col) * 4];
        // Row 0 of the layout is the top while texture row 0 is the bottom, so row 0 goes to y =
        // 63. Without the flip the image would be upside down compared with Plain.
        t->SetPixel(col, kSide - 1 - row, Color(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f));
      }
    t->Apply();
    sprites.push_back(std::make_shared<Sprite>("s", t));
  }
  for (int i = 0; i < kSprites; ++i) {
    auto [x, y, k] = l.sprites[i];
    GameObject& go = GameObject::Create("sprite");
    // Turns the top-left pixel into the quad's centre in world units, with the origin mid-screen
    // and y up. A sprite at pixel (0, 0) goes to (-6.08, 3.28).
    go.transform()->SetPosition({(x + kSide / 2.f - kWidth / 2.f) / 100, (kHeight / 2.f - y - kSide / 2.f) / 100, 0});
    auto& r = go.AddComponent<SpriteRenderer>();
    r.SetSprite(sprites[static_cast<int>(k)]);
    // Overlapping translucent sprites give different pixels in a different order, so this pins the
    // order to that of the layout list, which Plain follows.
    r.sortingOrder = i;
  }
  GameObject& canvas = GameObject::Create<RectTransform>("Canvas");
  canvas.AddComponent<Canvas>();
  for (int i = 0; i < kImages; ++i) {
    auto [x, y, k] = l.images[i];
    GameObject& go = GameObject::Create<RectTransform>("Image");
    go.transform()->SetParent(canvas.transform(), false);
    auto* rt = static_cast<RectTransform*>(go.transform());
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({kSide, kSide});
    // Anchors and pivot at zero measure from the canvas's bottom-left corner to the image's, so a
    // top-left y of 0 becomes 720 - 0 - 64 = 656.
    rt->SetAnchoredPosition({x, kHeight - y - kSide});
    go.AddComponent<UI::Image>().SetSprite(sprites[static_cast<int>(k)]);
  }
  loop.RunFrame(1.0 / 60);  // wakes everything once
  // Times the renderer alone; the rest of the player loop stays outside the figure.
  double ms = MedianMs([] { Render::Renderer::RenderFrame(); });
  Render::Renderer::Stop();
  return ms;
}

double Plain(const Layout& l) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  std::vector<SDL_Texture*> textures;
  for (int k = 0; k < kTextures; ++k) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
    // The pitch is bytes per row, 64 * 4 = 256, as the rows are tightly packed.
    SDL_UpdateTexture(t, nullptr, l.texels[k].data(), kSide * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    textures.push_back(t);
  }
  // White vertices leave the texture's colours unchanged. The two triangles share the diagonal
  // from corner 0 to corner 2.
  auto quad = [&](const std::array<float, 3>& q) {
    auto [x, y, k] = q;
    SDL_Vertex v[4] = {{{x, y}, {255, 255, 255, 255}, {0, 0}},
                       {{x + kSide, y}, {255, 255, 255, 255}, {1, 0}},
                       {{x + kSide, y + kSide}, {255, 255, 255, 255}, {1, 1}},
                       {{x, y + kSide}, {255, 255, 255, 255}, {0, 1}}};
    int index[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r, textures[static_cast<int>(k)], v, 4, index, 6);
  };
  double ms = MedianMs([&] {
    SDL_SetRenderDrawColor(r, 49, 77, 121, 255);
    SDL_RenderClear(r);
    for (const auto& s : l.sprites) quad(s);
    // Images follow the sprites so that they lie on top, as an overlay does.
    for (const auto& i : l.images) quad(i);
    SDL_RenderPresent(r);
  });
  // Textures belong to the renderer, and destroying it frees them, so they must be released before
  // it.
  for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
  return ms;
}

}  // namespace

int main() {
  Layout l = MakeLayout();
  double plain = Plain(l);
  double ours = Ours(l);
  if (ours < 0) {
    std::fprintf(stderr, "render_bench: the renderer did not start\n");
    return 1;
  }
  std::printf("plain SDL frame: %.3f ms (median of %d)\n", plain, kFrames);
  std::printf("our frame: %.3f ms (median of %d)\n", ours, kFrames);
  return 0;
}
