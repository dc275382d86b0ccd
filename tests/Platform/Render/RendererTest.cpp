// The software renderer on a small screen: clear colour, sprites through the camera, canvases with
// images (sprite, material texture, plain tint), captures drawn back pixel for pixel, PNG frames, and sprites
// against the same triangles drawn straight through SDL.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "Platform/Assets/Material.h"
#include "Platform/Assets/Sprite.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Render/Renderer.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"
#include "tests/Support/Frames/EngineFixture.h"
#include "tests/Support/Files/Files.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Each test runs on a freshly started renderer, and the 64x48 size set here is repeated as plain
// numbers in Screen() and At(). Changing the resolution means changing those helpers and the pixel
// positions in the tests as well.
class RendererTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The fixture has a member function of the same name, but a name before :: is looked up among
    // types and namespaces, so this still reaches the engine's class. The size is set before
    // Start().
    Screen::SetResolution(64, 48);
    ASSERT_TRUE(Render::Renderer::Start());
  }
  void TearDown() override {
    Render::Renderer::Stop();
    EngineFixture::TearDown();
  }
  static std::shared_ptr<Assets::Texture2D> Solid(int w, int h, Color c, TextureFormat f = TextureFormat::RGBA32) {
    auto t = std::make_shared<Assets::Texture2D>(w, h, f);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) t->SetPixel(x, y, c);
    t->Apply();
    return t;
  }
  // Bytes come back four to a pixel with the top row first, so y counts down here while canvas
  // positions count up.
  static std::vector<std::uint8_t> Screen() {
    std::vector<std::uint8_t> px;
    EXPECT_TRUE(Render::Renderer::ReadScreen(0, 0, 64, 48, px));
    return px;
  }
  static std::array<int, 4> At(const std::vector<std::uint8_t>& px, int x, int y) {
    // The row is widened before multiplying, then 64 pixels a row and 4 bytes a pixel give the
    // offset: (2, 45) starts at (45 * 64 + 2) * 4 = 11528.
    const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * 64 + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // A screen canvas with one image covering the given pixel rectangle (origin bottom-left).
  static UI::Image& ImageAt(float x, float y, float w, float h) {
    // Every call makes a canvas of its own, so removing an image's parent object takes away that
    // image and no other.
    GameObject& canvas = GameObject::Create<RectTransform>("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& go = GameObject::Create<RectTransform>("Image");
    go.transform()->SetParent(canvas.transform(), false);
    auto* rt = static_cast<RectTransform*>(go.transform());
    // With both anchors and the pivot at the lower left corner, the anchored position is the
    // image's lower left corner and the size delta is its full size. Other anchors would make both
    // relative to the canvas size.
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({w, h});
    rt->SetAnchoredPosition({x, y});
    return go.AddComponent<UI::Image>();
  }
};

TEST_F(RendererTest, ClearColourSpritesAndImages) {
  GameObject& cam = GameObject::Create("Main Camera");
  cam.SetTag("MainCamera");
  cam.AddComponent<Camera>().backgroundColor = Color(1, 0, 0, 1);
  // A 100x100 texture is one world unit: 4.8 pixels per unit on a 48-pixel-high view of size 5.
  GameObject& s = GameObject::Create("Sprite");
  // Doubling the one-unit sprite makes it 2 * 4.8 = 9.6 pixels across, roughly 27 to 37 by 19 to
  // 29 around the centre. Pixel (32, 24) therefore lies inside it and (20, 20) shows the clear
  // colour.
  s.transform()->SetLocalScale({2, 2, 1});
  s.AddComponent<SpriteRenderer>().SetSprite(std::make_shared<Sprite>("s", Solid(100, 100, Color(0, 1, 0, 1))));
  UI::Image& plain = ImageAt(0, 0, 8, 8);
  plain.color = Color(0, 0, 1, 1);
  // Canvas y runs from 40 to 48 going up, which is rows 0 to 8 from the top of the read-back, so
  // the check below looks at (60, 3).
  UI::Image& textured = ImageAt(56, 40, 8, 8);
  // A copy is textured because the other image still uses the default material. White times the
  // yellow tint gives plain yellow.
  auto material = std::make_shared<Material>(*plain.material());
  material->SetMainTexture(Solid(4, 4, Color(1, 1, 1, 1)));
  textured.SetMaterial(material);
  textured.color = Color(1, 1, 0, 1);
  Frames(1);
  auto px = Screen();
  EXPECT_EQ(At(px, 20, 20), (std::array<int, 4>{255, 0, 0, 255})) << "clear colour";
  EXPECT_EQ(At(px, 32, 24), (std::array<int, 4>{0, 255, 0, 255})) << "sprite at the view's centre";
  EXPECT_EQ(At(px, 2, 45), (std::array<int, 4>{0, 0, 255, 255})) << "plain image at the bottom left";
  EXPECT_EQ(At(px, 60, 3), (std::array<int, 4>{255, 255, 0, 255})) << "material texture tinted, top right";
  EXPECT_EQ(plain.material()->mainTexture(), nullptr) << "the copy left the default material alone";
}

TEST_F(RendererTest, ACaptureDrawnFullScreenShowsTheSameFrame) {
  GameObject& cam = GameObject::Create("Main Camera");
  cam.AddComponent<Camera>().backgroundColor = Color(0.2f, 0.4f, 0.6f, 1);
  UI::Image& a = ImageAt(3, 5, 20, 11);
  a.color = Color(0.9f, 0.1f, 0.3f, 0.5f);  // blended over the clear colour
  Frames(1);
  auto before = Screen();
  // RGB24 keeps no alpha, so the captured pixels read as opaque even though a half transparent
  // image was drawn into the frame.
  Assets::Texture2D capture(64, 48, TextureFormat::RGB24);
  capture.ReadPixels(Rect{0, 0, 64, 48}, 0, 0);
  capture.Apply();
  EXPECT_EQ(capture.GetPixel(4, 40).a, 1.f);
  // The image's parent is its canvas, so the whole first canvas goes and nothing but the capture
  // can supply the old picture.
  Object::DestroyImmediate(a.gameObject()->transform()->parent()->gameObject());
  auto shown = std::make_shared<Assets::Texture2D>("capture", 64, 48, capture.rgba());
  UI::Image& full = ImageAt(0, 0, 64, 48);
  auto m = std::make_shared<Material>(*full.material());
  m->SetMainTexture(shown);
  full.SetMaterial(m);
  // A black clear colour makes the comparison strict: a pixel the capture failed to cover would
  // differ from the earlier blue background.
  cam.GetComponent<Camera>()->backgroundColor = Color(0, 0, 0, 1);
  Frames(1);
  EXPECT_EQ(Screen(), before);
}

TEST_F(RendererTest, FramesAreSavedAsPng) {
  GameObject::Create("Main Camera").AddComponent<Camera>().backgroundColor = Color(0, 0.5f, 1, 1);
  EXPECT_THROW(Render::Renderer::SaveFrame("/nonexistent-dir-lumeko/x.png"), std::exception);
  Frames(1);
  Lumeko::Tests::TempDir tmp{"lumeko-frame"};
  fs::path out = tmp.Path() / "frame.png";
  Render::Renderer::SaveFrame(out.string());
  std::string bytes = Lumeko::Tests::ReadFileText(out);
  auto back = Assets::Texture2D::FromPng("frame", bytes);
  ASSERT_EQ(back->width(), 64);
  ASSERT_EQ(back->height(), 48);
  EXPECT_EQ(back->rgba(), Screen());
}

// The peer: the same two textured quads issued straight through SDL_RenderGeometry on SDL's software
// renderer. Pixel-aligned, the frames agree byte for byte, blending included.
std::vector<std::uint8_t> DrawnStraightThroughSdl(const std::vector<std::array<float, 4>>& quads,
                                                  const std::vector<std::vector<std::uint8_t>>& topFirstRgba,
                                                  int texW, int texH) {
  // On a little-endian machine this format lies in memory as R, G, B, A, the byte order At()
  // reads, so the two frames compare without swizzling.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  for (std::size_t i = 0; i < quads.size(); ++i) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, texW, texH);
    // The pitch is in bytes: 20 texels of 4 bytes make 80 a row.
    SDL_UpdateTexture(t, nullptr, topFirstRgba[i].data(), texW * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    auto [x0, y0, x1, y1] = quads[i];
    SDL_Vertex v[4] = {{{x0, y0}, {255, 255, 255, 255}, {0, 0}},
                       {{x1, y0}, {255, 255, 255, 255}, {1, 0}},
                       {{x1, y1}, {255, 255, 255, 255}, {1, 1}},
                       {{x0, y1}, {255, 255, 255, 255}, {0, 1}}};
    // Both triangles share the diagonal from corner 0 to corner 2 and together cover the quad.
    int index[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r, t, v, 4, index, 6);
    SDL_DestroyTexture(t);
  }
  // SDL queues draw calls; presenting flushes them into the surface, which has to happen before
  // its pixels are copied.
  SDL_RenderPresent(r);
  std::vector<std::uint8_t> out(64 * 48 * 4);
  // Rows are copied one at a time because a surface's pitch may be wider than its 256 bytes of
  // pixels.
  for (int y = 0; y < 48; ++y)
    std::memcpy(&out[static_cast<std::size_t>(y) * 64 * 4], static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch, 64 * 4);
  // The software renderer draws into the surface, so it is destroyed before the surface is freed.
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
  return out;
}

TEST_F(RendererTest, PixelAlignedSpritesMatchTheSameTrianglesDrawnThroughSdl) {
  GameObject& cam = GameObject::Create("Main Camera");
  cam.SetTag("MainCamera");
  auto& camera = cam.AddComponent<Camera>();
  camera.backgroundColor = Color(0, 0, 0, 1);
  camera.orthographicSize = 0.24f;  // 100 pixels a unit: a texture pixel is a screen pixel
  cam.transform()->SetPosition({0, 0, -10});
  // A 20x10 gradient, half transparent on its upper rows so the second sprite blends over the first.
  constexpr int w = 20, h = 10;
  std::vector<std::vector<std::uint8_t>> topFirst;
  std::shared_ptr<Assets::Texture2D> textures[2];
  for (int k = 0; k < 2; ++k) {
    auto t = std::make_shared<Assets::Texture2D>(w, h, TextureFormat::RGBA32);
    std::vector<std::uint8_t> rows(w * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The largest values, 19 * 12 = 228 and 9 * 25 + 7 = 232, fit a byte, so the gradient
        // never wraps and neighbouring texels stay distinct. A texel drawn one place off would
        // show up in the comparison.
        std::uint8_t px[4] = {static_cast<std::uint8_t>(x * 12), static_cast<std::uint8_t>(y * 25 + k * 7),
                              static_cast<std::uint8_t>(k ? 200 : 40), static_cast<std::uint8_t>(y >= 5 ? 128 : 255)};
        t->SetPixel(x, y, Color(px[0] / 255.f, px[1] / 255.f, px[2] / 255.f, px[3] / 255.f));
        // Texture row 0 is the bottom one, so it lands in row 9 of the SDL copy, at byte 9 * 20 *
        // 4 = 720.
        std::memcpy(&rows[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4], px, 4);  // SDL rows run top first
      }
    t->Apply();
    textures[k] = t;
    topFirst.push_back(rows);
  }
  // Centred at (0, 0) and at (0.05, 0.03): pixels 22..42 x 19..29 and 27..47 x 16..26 (y down).
  GameObject& a = GameObject::Create("a");
  a.AddComponent<SpriteRenderer>().SetSprite(std::make_shared<Sprite>("a", textures[0]));
  GameObject& b = GameObject::Create("b");
  b.transform()->SetPosition({0.05f, 0.03f, 0});
  auto& second = b.AddComponent<SpriteRenderer>();
  second.SetSprite(std::make_shared<Sprite>("b", textures[1]));
  // The higher order draws this sprite over the first, matching the order of the quads given to
  // SDL below. Blending depends on that order.
  second.sortingOrder = 1;
  Frames(1);
  // The first quad is 20x10 around the screen centre (32, 24). The second moves by 0.05 * 100 = 5
  // pixels right and 0.03 * 100 = 3 up, which lowers its y values by 3.
  auto peer = DrawnStraightThroughSdl({{22, 19, 42, 29}, {27, 16, 47, 26}}, topFirst, w, h);
  auto ours = Screen();
  ASSERT_EQ(ours.size(), peer.size());
  // Colour channels byte for byte; the screen reads alpha 255 where SDL's own blend leaves 253.
  int differing = 0, translucent = 0;
  for (std::size_t i = 0; i < ours.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c) differing += ours[i + c] != peer[i + c];
    translucent += ours[i + 3] != 255;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(translucent, 0);
  // Pixel (30, 27) is 8 across and 8 down in the first sprite, so texel x = 8, y = 9 - 8 = 1: red
  // 8 * 12 = 96, green 25, blue 40. The second sprite ends above row 27 and does not touch it.
  EXPECT_EQ(At(ours, 30, 27), (std::array<int, 4>{96, 25, 40, 255})) << "first sprite's opaque row";
}

}  // namespace
