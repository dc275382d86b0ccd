// Drawing into render textures with the real renderer, headless: Blit (unblended, tinted by a
// material, a null source drawing the material's texture, lower-left kept lower-left), CopyTexture,
// immediate-mode quads and triangles under each matrix and the matrix stack, and meshes seen through a
// perspective camera on demand (far to near, sorting order first, culling mask).
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Assets/Material.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/MeshFilter.h"
#include "Platform/Graphics/MeshRenderer.h"
#include "Platform/Graphics/RenderTexture.h"
#include "Platform/Render/GL.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/Renderer.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;

namespace {

using Pixel = std::array<int, 4>;
// Draws into small render textures and compares the pixels with exact RGBA bytes such as these. A
// test prepares textures, materials or meshes, draws through Graphics, GL or a Camera, and reads
// the result with At, counting from the lower-left. The active target and the GL matrices are
// shared static state, so the fixture resets them around each test. The sizes are chosen so that
// expected edges fall between pixels, which makes exact comparison possible.
const Pixel kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kYellow{255, 255, 0, 255};

class DrawingTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Screen::SetResolution(32, 32);
    // A fatal failure here makes gtest skip the test body, so nothing is drawn without a renderer;
    // TearDown still runs.
    ASSERT_TRUE(Render::Renderer::Start());
    GL::Reset();
  }
  void TearDown() override {
    // The target and the matrices are let go while the renderer is still running, and neither
    // reaches the next test.
    RenderTexture::SetActive(nullptr);
    GL::Reset();
    Render::Renderer::Stop();
    EngineFixture::TearDown();
  }
  // (x, y) from the lower-left.
  static Pixel At(const Texture& t, int x, int y) {
    // Rows are stored from the top, so y is flipped: in a 4 by 4 texture, (1, 3) is row 0 and
    // starts at byte 4.
    const std::uint8_t* p = &t.rgba()[(static_cast<std::size_t>(t.height() - 1 - y) * t.width() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  static std::shared_ptr<Assets::Texture2D> Solid(int w, int h, Color c) {
    auto t = std::make_shared<Assets::Texture2D>(w, h, TextureFormat::RGBA32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) t->SetPixel(x, y, c);
    t->Apply();
    return t;
  }
  static std::shared_ptr<Material> Tinted(Color c, std::shared_ptr<Texture> main = nullptr) {
    auto m = std::make_shared<Material>();
    m->color = c;
    m->SetMainTexture(std::move(main));
    return m;
  }
  // Every pixel of `t` is `p`, except those `inside` says are `q`.
  template <class Inside>
  static void ExpectPixels(const Texture& t, Inside inside, Pixel q, Pixel p) {
    // Counts each wrong pixel but reports only the first four by position, which keeps a
    // completely wrong picture from flooding the output.
    int wrong = 0;
    for (int y = 0; y < t.height(); ++y)
      for (int x = 0; x < t.width(); ++x) {
        Pixel want = inside(x, y) ? q : p;
        if (At(t, x, y) != want && wrong++ < 4) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0);
  }
};

TEST_F(DrawingTest, BlitReplacesTheDestinationThroughTheMaterial) {
  auto quadrants = std::make_shared<Assets::Texture2D>(4, 4, TextureFormat::RGBA32);
  // The lower half is red on the left and green on the right, and the upper half is blue, so a
  // flip in either direction changes the pixels checked below.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) quadrants->SetPixel(x, y, y < 2 ? (x < 2 ? Color(1, 0, 0, 1) : Color(0, 1, 0, 1)) : Color(0, 0, 1, 1));
  quadrants->Apply();
  auto dest = std::make_shared<RenderTexture>(4, 4);
  dest->Clear(Color(1, 1, 1, 1));
  auto before = dest->version();
  Graphics::Blit(quadrants, dest);
  EXPECT_GT(dest->version(), before) << "drawn pixels show";
  EXPECT_EQ(At(*dest, 0, 0), kRed) << "the lower-left stays lower-left";
  EXPECT_EQ(At(*dest, 3, 0), kGreen);
  EXPECT_EQ(At(*dest, 1, 3), kBlue);

  // An alpha of 0.5 is stored as 128, which is 127.5 rounded up. The last case reads dest as the
  // blit above left it, red in the lower-left, so that blit has to come first.
  struct Case {
    const char* why;
    std::shared_ptr<Texture> source;
    std::shared_ptr<Material> material;
    Pixel expected;
  } cases[] = {
      {"unblended: a half-transparent source replaces what was there", Solid(4, 4, Color(0, 1, 0, 0.5f)), nullptr,
       {0, 255, 0, 128}},
      {"tinted by the material's colour", Solid(4, 4, Color(1, 1, 1, 1)), Tinted(Color(1, 1, 0, 1)), kYellow},
      {"no source: the material's main texture", nullptr, Tinted(Color(1, 1, 1, 1), Solid(2, 2, Color(0, 0, 1, 1))), kBlue},
      {"a render texture as the source", dest, nullptr, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto out = std::make_shared<RenderTexture>(4, 4);
    // No case expects magenta, so a blit that draws nothing cannot pass.
    out->Clear(Color(1, 0, 1, 1));
    Graphics::Blit(c.source, out, c.material);
    EXPECT_EQ(At(*out, 0, 0), c.expected);
  }
}

TEST_F(DrawingTest, CopyTextureNeedsTheSameSize) {
  auto source = Solid(3, 2, Color(0, 1, 0, 1));
  auto same = std::make_shared<RenderTexture>(3, 2);
  // Has as many pixels as the 3 by 2 source, so only a comparison of width and height can refuse
  // it; equal byte counts are not enough.
  auto other = std::make_shared<RenderTexture>(2, 3);
  EXPECT_TRUE(Graphics::CopyTexture(source, same));
  EXPECT_EQ(same->rgba(), source->rgba());
  EXPECT_FALSE(Graphics::CopyTexture(source, other));
  EXPECT_EQ(other->rgba(), std::vector<std::uint8_t>(3 * 2 * 4, 0)) << "nothing copied";
  EXPECT_FALSE(Graphics::CopyTexture(nullptr, same));
}

TEST_F(DrawingTest, ImmediateQuadsUnderEachMatrix) {
  auto rt = std::make_shared<RenderTexture>(8, 8);
  RenderTexture::SetActive(rt);
  // Takes two opposite corners in the units of the current matrix and goes round the quad from the
  // lower-left. The colour is set before the vertices because it applies to those that follow.
  auto quad = [](Color c, float x0, float y0, float x1, float y1) {
    GL::Begin(GL::QUADS);
    GL::Color(c);
    GL::Vertex3(x0, y0, 0);
    GL::Vertex3(x1, y0, 0);
    GL::Vertex3(x1, y1, 0);
    GL::Vertex3(x0, y1, 0);
    GL::End();
  };
  // Corners are in the units of the loaded matrix, inside is in pixels of the 8 by 8 target. Under
  // identity, -1 to 0 is the lower half of the range and covers pixels 0 to 3; under ortho, 0.5 to
  // 1 covers 4 to 7.
  struct Case {
    const char* why;
    void (*load)();
    std::array<float, 4> corners;
    bool (*inside)(int, int);
  } cases[] = {
      {"identity: -1..1 over the target", &GL::LoadIdentity, {-1, -1, 0, 0}, [](int x, int y) { return x < 4 && y < 4; }},
      {"ortho: 0..1, y up", &GL::LoadOrtho, {0.5f, 0, 1, 0.25f}, [](int x, int y) { return x >= 4 && y < 2; }},
      {"pixels from the lower-left", &GL::LoadPixelMatrix, {6, 6, 8, 8}, [](int x, int y) { return x >= 6 && y >= 6; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    GL::Clear(true, true, Color(0, 0, 0, 1));
    // Each case loads its matrix between a push and a pop, so it does not carry over into the next
    // one.
    GL::PushMatrix();
    c.load();
    auto [x0, y0, x1, y1] = c.corners;
    quad(Color(1, 0, 0, 1), x0, y0, x1, y1);
    GL::PopMatrix();
    ExpectPixels(*rt, c.inside, kRed, kBlack);
  }

  // The stack: a pixel matrix pushed over ortho, popped back to ortho.
  GL::Clear(true, true, Color(0, 0, 0, 1));
  GL::LoadOrtho();
  GL::PushMatrix();
  GL::LoadPixelMatrix();
  GL::PopMatrix();
  // Under ortho this is the upper-left quarter. Had the pixel matrix stayed in force, the quad
  // would be at most half a pixel wide.
  quad(Color(0, 1, 0, 1), 0, 0.5f, 0.5f, 1);
  ExpectPixels(*rt, [](int x, int y) { return x < 4 && y >= 4; }, kGreen, kBlack);
  // The only push has already been popped, so the stack is empty and a warning is logged.
  GL::PopMatrix();
  EXPECT_EQ(CountLog(LogType::Warning, "PopMatrix"), 1u) << "one pop too many";
  RenderTexture::SetActive(nullptr);
}

TEST_F(DrawingTest, ImmediateTrianglesWithTheMaterialPass) {
  auto rt = std::make_shared<RenderTexture>(8, 8);
  RenderTexture::SetActive(rt);
  GL::Clear(true, true, Color(0, 0, 0, 1));
  GL::Vertex3(0, 0, 0);  // outside Begin/End: ignored
  GL::LoadPixelMatrix();
  GL::SetPass(Tinted(Color(1, 1, 1, 1), Solid(2, 2, Color(1, 1, 0, 1))));
  GL::Begin(GL::TRIANGLES);
  GL::Color(Color(1, 1, 1, 1));
  // Two triangles that share the diagonal from (0, 0) to (8, 8) cover the whole target; dividing
  // by 8 turns the positions into texture coordinates from 0 to 1. A gap along the diagonal would
  // show as black.
  for (auto [x, y] : {std::array<float, 2>{0, 0}, {8, 0}, {8, 8}, {0, 0}, {8, 8}, {0, 8}}) {
    GL::TexCoord2(x / 8, y / 8);
    GL::Vertex3(x, y, 0);
  }
  GL::Vertex3(1, 1, 0);  // an unfinished triangle is not drawn
  GL::End();
  ExpectPixels(*rt, [](int, int) { return true; }, kYellow, kBlack);

  GL::SetPass(Tinted(Color(0, 0, 1, 1)));  // no texture: the vertex colour times the material's
  GL::Begin(GL::TRIANGLES);
  GL::Color(Color(1, 1, 1, 1));
  GL::Vertex3(0, 0, 0);
  GL::Vertex3(4, 0, 0);
  GL::Vertex3(0, 4, 0);
  GL::End();
  EXPECT_EQ(At(*rt, 0, 0), kBlue);
  // The small triangle stays within 4 pixels of the lower-left, so this corner keeps the yellow of
  // the first pass.
  EXPECT_EQ(At(*rt, 7, 7), kYellow);
  RenderTexture::SetActive(nullptr);
}

// Two quads of vertex colours: a near green one over the middle, a far red one filling the view.
TEST_F(DrawingTest, MeshesThroughAPerspectiveCameraOnDemand) {
  // Builds a square of side 2 * half at depth z from two triangles that share a diagonal, with one
  // colour on all four corners.
  auto quadMesh = [](float half, float z, Color c) {
    auto m = std::make_shared<Mesh>();
    m->vertices = {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
    m->colors.assign(4, c);
    m->triangles = {0, 1, 2, 0, 2, 3};
    return m;
  };
  // A mask of -1 has every layer's bit set; ~(1 << 3) clears only the bit of layer 3, where the
  // near quad then sits.
  struct Case {
    const char* why;
    int nearOrder, farOrder, nearLayer, mask;
    Pixel centre;
  } cases[] = {
      {"far to near: the near quad stays in front though listed first", 0, 0, 0, -1, kGreen},
      {"a higher sorting order draws later whatever the distance", 0, 1, 0, -1, kRed},
      {"the near quad's layer is not in the culling mask", 0, 0, 3, ~(1 << 3), kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto rt = std::make_shared<RenderTexture>(20, 20);
    GameObject& near = GameObject::Create("near");
    near.SetLayer(c.nearLayer);
    near.AddComponent<MeshFilter>().SetSharedMesh(quadMesh(1, 2, Color(0, 1, 0, 1)));
    near.AddComponent<MeshRenderer>().sortingOrder = c.nearOrder;
    GameObject& far = GameObject::Create("far");
    // At 90 degrees the view reaches as far to each side as the distance, so 10 units at distance
    // 10 just fill the square target and hide the blue background.
    far.AddComponent<MeshFilter>().SetSharedMesh(quadMesh(10, 10, Color(1, 0, 0, 1)));
    far.AddComponent<MeshRenderer>().sortingOrder = c.farOrder;
    GameObject& go = GameObject::Create("Camera");
    auto& cam = go.AddComponent<Camera>();
    cam.orthographic = false;
    cam.fieldOfView = 90;  // at distance 2 the view is 4 units high: the near quad covers pixels 5..14
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = Color(0, 0, 1, 1);
    cam.cullingMask = c.mask;
    cam.targetTexture = rt;
    // A disabled camera still draws when Render is called directly, which is the on-demand path
    // tested here.
    cam.SetEnabled(false);
    cam.Render();
    EXPECT_EQ(At(*rt, 10, 10), c.centre);
    EXPECT_EQ(At(*rt, 1, 1), kRed) << "the far quad fills the view";
    // The near quad begins at pixel 5, so this is the last column outside it and catches a quad
    // drawn one pixel too wide.
    EXPECT_EQ(At(*rt, 4, 10), kRed) << "left of the near quad";
    // Left alive, these objects would also be drawn by the next case's camera.
    for (GameObject* o : {&near, &far, &go}) Object::DestroyImmediate(o);
  }
}

TEST_F(DrawingTest, ACameraClearsItsTargetAsItsClearKindSays) {
  struct Case {
    const char* why;
    CameraClearFlags flags;
    Pixel expected;
  } cases[] = {
      {"solid colour", CameraClearFlags::SolidColor, kGreen},
      {"skybox clears to the background colour", CameraClearFlags::Skybox, kGreen},
      {"depth only keeps the picture", CameraClearFlags::Depth, kRed},
      {"nothing keeps the picture", CameraClearFlags::Nothing, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto rt = std::make_shared<RenderTexture>(4, 4);
    // The target starts red and the camera's background is green. With no meshes created here, the
    // pixel shows directly whether the camera cleared the colour.
    rt->Clear(Color(1, 0, 0, 1));
    GameObject& go = GameObject::Create("Camera");
    auto& cam = go.AddComponent<Camera>();
    cam.clearFlags = c.flags;
    cam.backgroundColor = Color(0, 1, 0, 1);
    cam.targetTexture = rt;
    cam.Render();
    EXPECT_EQ(At(*rt, 2, 2), c.expected);
    Object::DestroyImmediate(&go);
  }
}

}  // namespace
