// The grid mesh sprite, the render-texture drawing and the water ripple: grids against hand-built
// arrays, drawings and sprites read back by pixel from the software renderer, one wave step from a
// single impulse against hand-computed heights and texture coordinates, and the step timing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <tuple>
#include <vector>

#include "GameEngine/Modules/Internal/Effect/DrawTexture.h"
#include "GameEngine/Modules/Internal/Effect/EffectComponents.h"
#include "GameEngine/Modules/Internal/Effect/EffectRipple.h"
#include "GameEngine/Modules/Internal/Effect/MeshSprite.h"
#include "Platform/Assets/Material.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Assets/Shader.h"
#include "Platform/Assets/Sprite.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/MeshFilter.h"
#include "Platform/Graphics/MeshRenderer.h"
#include "Platform/Graphics/RenderTexture.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Render/GL.h"
#include "Platform/Render/Renderer.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace {

using namespace Engine;
using Lumeko::Modules::MeshSprite;
using Lumeko::Modules::MeshSpriteFields;
using Lumeko::Modules::MeshSpriteType;
using Lumeko::Modules::Effect::DrawTexture;
using Lumeko::Modules::Effect::DrawTextureFields;
using Lumeko::Modules::Effect::EffectRipple;
using Lumeko::Modules::Effect::EffectRippleFields;
using Pixel = std::array<int, 4>;

// Pixels compare on four channels, so kBlack and kClear differ by alpha alone: kBlack is the
// camera's opaque background, kClear an emptied render texture.
const Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255},
    kClear{0, 0, 0, 0};

// A 64 x 64 screen whose main camera shows 100 pixels per world unit, centred on the origin.
class EffectTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Screen::SetResolution(64, 64);
    ASSERT_TRUE(Render::Renderer::Start());
    GL::Reset();
    GameObject& cam = GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    Camera& c = cam.AddComponent<Camera>();
    // Half the view height: 64 pixels over 0.64 units give the 100 pixels per unit on which the
    // pixel ranges in the tests rest.
    c.orthographicSize = 0.32f;
    c.backgroundColor = Color(0, 0, 0, 1);
    // The camera stands back along z so that objects at z = 0 lie in front of it.
    cam.transform()->SetPosition({0, 0, -10});
  }
  void TearDown() override {
    // No target may stay active when the pool is emptied below, and none may leak into the next
    // test.
    RenderTexture::SetActive(nullptr);
    GL::Reset();
    Render::Renderer::Stop();
    RenderTexture::ClearPool();
    EngineFixture::TearDown();
  }
  static std::shared_ptr<Assets::Texture2D> Solid(int w, int h, Color c) {
    auto t = std::make_shared<Assets::Texture2D>(w, h, TextureFormat::RGBA32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) t->SetPixel(x, y, c);
    t->Apply();
    return t;
  }
  // (x, y) from the lower-left.
  static Pixel At(const Texture& t, int x, int y) {
    // Rows are stored top first, so y is flipped: in a texture 32 high, y = 0 reads stored row 31.
    // Each pixel takes 4 bytes.
    const std::uint8_t* p = &t.rgba()[(static_cast<std::size_t>(t.height() - 1 - y) * t.width() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  static std::vector<std::uint8_t> ScreenPixels() {
    std::vector<std::uint8_t> px;
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot stand
    // in a function that returns one.
    EXPECT_TRUE(Render::Renderer::ReadScreen(0, 0, 64, 64, px));
    return px;
  }
  static Pixel ScreenAt(const std::vector<std::uint8_t>& px, int x, int y) {
    // The same flip as in At, with the 64 x 64 size fixed; px must come from ScreenPixels.
    const std::uint8_t* p = &px[(static_cast<std::size_t>(63 - y) * 64 + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // Every pixel is `q` where `inside` says so, else `p`; `at` reads a pixel.
  template <class Read, class Inside>
  static void ExpectPixels(int w, int h, Read at, Inside inside, Pixel q, Pixel p, const char* what) {
    // Counts each mismatch but reports the first four, so a wholly wrong image does not flood the
    // log. The increment sits behind the && and runs for wrong pixels alone.
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (at(x, y) != (inside(x, y) ? q : p) && wrong++ < 4) ADD_FAILURE() << what << ": pixel " << x << "," << y;
    EXPECT_EQ(wrong, 0) << what;
  }
  // A sprite object of `w` x `h` pixels of `c` at world (x, y), pivot at its centre.
  static GameObject& Stamp(const char* name, int w, int h, Color c, float x, float y) {
    GameObject& go = GameObject::Create(name);
    go.transform()->SetPosition({x, y, 0});
    go.AddComponent<SpriteRenderer>().SetSprite(std::make_shared<Sprite>(name, Solid(w, h, c)));
    return go;
  }
  DrawTexture& Drawing(Vector2 size) {
    GameObject& go = GameObject::Create("Drawing");
    // The renderer and its material are in place before DrawTexture is added, so that the new
    // component can put its target into the material's render_texture.
    go.AddComponent<SpriteRenderer>().SetSharedMaterial(
        std::make_shared<Material>(Shader::Find("Lumeko/RenderTexture")));
    return go.AddComponent<DrawTexture>(DrawTextureFields{size, {0.5f, 0.5f}});
  }
};

TEST_F(EffectTest, MeshSpriteDefaultGridIsTheTextureQuad) {
  auto texture = Solid(200, 100, Color(1, 0, 0, 1));
  GameObject& go = GameObject::Create("Mesh");
  MeshSpriteFields f;
  f.texture = texture;
  MeshSprite& m = go.AddComponent<MeshSprite>(f);
  // The fields give no size, so it comes from the texture: 200 x 100 pixels at 100 per unit are 2
  // x 1 units.
  EXPECT_EQ(m.width, 2.f);
  EXPECT_EQ(m.height, 1.f);
  // Vertices run along x first, then up in y. With the anchor in the middle, x spans -1 to 1 and y
  // -0.5 to 0.5.
  EXPECT_EQ(m.GetVertices(), (std::vector<Vector3>{{-1, -0.5f, 0}, {1, -0.5f, 0}, {-1, 0.5f, 0}, {1, 0.5f, 0}}));
  EXPECT_EQ(m.GetUVs(), (std::vector<Vector2>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  // One cell makes two triangles, 0-2-1 and 1-2-3, both clockwise as seen from the camera's side
  // at negative z.
  EXPECT_EQ(m.GetTriangles(), (std::vector<int>{0, 2, 1, 1, 2, 3}));
  EXPECT_EQ(m.GetMaterial()->mainTexture(), texture);
  EXPECT_EQ(m.GetMaterial()->shader()->name(), "Sprites/Default");
  ASSERT_NE(go.GetComponent<MeshFilter>(), nullptr);
  EXPECT_EQ(go.GetComponent<MeshFilter>()->sharedMesh(), m.GetMesh());
  EXPECT_EQ(m.GetMesh()->name(), "MeshSprite");
  EXPECT_EQ(m.GetMesh()->triangles, m.GetTriangles());

  // Moving the anchor to the lower-left corner shifts each vertex by (1, 0.5). The texture
  // coordinates and the triangles do not depend on the anchor and must stay as they were.
  m.SetAnchor(0, 0);
  EXPECT_EQ(m.GetMesh()->vertices, (std::vector<Vector3>{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}}));
  EXPECT_EQ(m.GetUVs(), (std::vector<Vector2>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  EXPECT_EQ(m.GetTriangles(), (std::vector<int>{0, 2, 1, 1, 2, 3}));
}

TEST_F(EffectTest, MeshSpriteGridsAndTheirGuards) {
  GameObject& go = GameObject::Create("Mesh");
  MeshSpriteFields f;
  f.width = 0.3f;
  f.height = 0.1f;
  MeshSprite& m = go.AddComponent<MeshSprite>(f);
  // Here row counts the vertices along x and col those along y, the other way round from
  // EffectRipple. The empty optionals keep the width and height from the fields, so the spacing
  // along x is 0.3 / (4 - 1) = 0.1.
  m.SetMeshData(4, 2, std::nullopt, std::nullopt, Vector2{0, 0});
  ASSERT_EQ(m.GetVertices().size(), 8u);
  EXPECT_NEAR(m.GetVertices()[2].x, 0.2f, 1e-6f);  // vertex i * row + j: third along x
  EXPECT_EQ(m.GetVertices()[5].y, 0.1f);
  // Vertex 6 is 1 * 4 + 2: the upper line, third along x, hence u = 2 / 3 and v = 1.
  EXPECT_EQ(m.GetUVs()[6], (Vector2{2.f / 3, 1}));
  // Three cells of six indices. The cell starting at j uses j, j + 4, j + 1 and then j + 1, j + 4,
  // j + 5, where 4 is the step to the line above.
  EXPECT_EQ(m.GetTriangles(), (std::vector<int>{0, 4, 1, 1, 4, 5, 1, 5, 2, 2, 5, 6, 2, 6, 3, 3, 6, 7}));

  // A count below 2 would divide by zero: raised to 2, warned.
  ClearLog();
  m.SetMeshData(1, 0, 1.f, 1.f);
  EXPECT_EQ(m.row, 2);
  EXPECT_EQ(m.col, 2);
  EXPECT_EQ(m.GetVertices().size(), 4u);
  // The 1 and the 0 are each raised and each warned about, hence two warnings from one call.
  EXPECT_EQ(CountLog(LogType::Warning, "is below 2"), 2u);

  // A size from a texture it does not have: no grid, warned.
  ClearLog();
  MeshSprite& none = GameObject::Create("NoTexture").AddComponent<MeshSprite>();
  EXPECT_TRUE(none.GetVertices().empty());
  EXPECT_EQ(CountLog(LogType::Warning, "no grid is built"), 1u);

  // Triangles as the scene set them; arrays replaced one at a time reach the mesh.
  MeshSpriteFields t;
  // In this mode the arrays pass to the mesh as given and no grid is computed, so neither a size
  // nor a texture is needed.
  t.meshSpriteType = MeshSpriteType::Triangles;
  t.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  t.uvs = {{0, 0}, {1, 0}, {0, 1}};
  t.triangles = {0, 2, 1};
  MeshSprite& tri = GameObject::Create("Tri").AddComponent<MeshSprite>(t);
  EXPECT_EQ(tri.GetMesh()->triangles, (std::vector<int>{0, 2, 1}));
  tri.SetUVs({{1, 1}, {0, 0}, {0, 0}});
  tri.SetTriangles({1, 2, 0});
  EXPECT_EQ(tri.GetMesh()->uv[0], (Vector2{1, 1}));
  EXPECT_EQ(tri.GetMesh()->triangles, (std::vector<int>{1, 2, 0}));
}

TEST_F(EffectTest, MeshSpriteRendersWhereItsGridLies) {
  MeshSpriteFields f;
  f.texture = Solid(32, 16, Color(1, 0, 0, 1));
  MeshSprite& m = GameObject::Create("Mesh").AddComponent<MeshSprite>(f);
  // A frame has to run before the screen holds the mesh; the same goes for the changed anchor
  // further down.
  Frames(1);
  auto px = ScreenPixels();
  // The quad is 32 x 16 pixels around the screen's centre (32, 32), so it covers x 16 to 47 and y
  // 24 to 39.
  ExpectPixels(
      64, 64, [&](int x, int y) { return ScreenAt(px, x, y); },
      [](int x, int y) { return x >= 16 && x < 48 && y >= 24 && y < 40; }, kRed, kBlack, "centred");
  m.SetAnchor(0, 0);
  Frames(1);
  px = ScreenPixels();
  // From (32, 32) the quad reaches x 63, the screen's right edge, so the test for x needs no upper
  // bound.
  ExpectPixels(
      64, 64, [&](int x, int y) { return ScreenAt(px, x, y); },
      [](int x, int y) { return x >= 32 && y >= 32 && y < 48; }, kRed, kBlack, "lower-left at the origin");
}

TEST_F(EffectTest, DrawTextureFillsOverlapsAndClears) {
  DrawTexture& d = Drawing({0.32f, 0.32f});
  const auto rt = d.GetRenderTexture();
  ASSERT_NE(rt, nullptr);
  ASSERT_EQ(rt->width(), 32);
  EXPECT_EQ(d.spr.Get()->material()->GetTexture("render_texture"), rt);
  auto read = [&](int x, int y) { return At(*rt, x, y); };
  ExpectPixels(
      32, 32, read, [](int, int) { return false; }, kRed, kClear, "cleared at creation");

  // A sprite of the drawing's own size over it fills it.
  GameObject& full = Stamp("full", 32, 32, Color(1, 0, 0, 1), 0, 0);
  d.Draw(&full);
  ExpectPixels(
      32, 32, read, [](int, int) { return true; }, kRed, kClear, "fill");

  // Two overlapping stamps stay both; the later lies on top. Tint multiplies.
  d.Clear();
  GameObject& left = Stamp("left", 16, 16, Color(1, 1, 1, 1), -0.08f, 0);
  // The sprite's texture is white, so green pixels can come from the renderer's tint alone.
  left.GetComponent<SpriteRenderer>()->color = Color(0, 1, 0, 1);
  GameObject& right = Stamp("right", 16, 16, Color(0, 0, 1, 1), 0, 0);
  d.Draw(&left);
  d.Draw(&right);
  // left covers x 0..15, right x 8..23, both y 8..23.
  int wrong = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      bool band = y >= 8 && y < 24;
      // Where the stamps overlap, at x 8 to 15, blue must win because right was drawn second; the
      // green of left remains at x 0 to 7.
      Pixel want = band && x >= 8 && x < 24 ? kBlue : band && x < 8 ? kGreen : kClear;
      if (At(*rt, x, y) != want && wrong++ < 4) ADD_FAILURE() << "overlap: pixel " << x << "," << y;
    }
  EXPECT_EQ(wrong, 0);
  d.Clear();
  ExpectPixels(
      32, 32, read, [](int, int) { return false; }, kRed, kClear, "cleared");
  EXPECT_EQ(RenderTexture::active(), nullptr);  // the previous target is back
}

TEST_F(EffectTest, DrawTextureShowsItsDrawingThroughItsPipeline) {
  DrawTexture& d = Drawing({0.32f, 0.32f});
  GameObject& stamp = Stamp("stamp", 16, 16, Color(0, 0, 1, 1), 0.08f, 0.08f);  // the upper-right quarter
  d.Draw(&stamp);
  // The stamp itself would cover the very same screen pixels, x and y 32 to 47. Unless it is
  // hidden before the frame, the check would pass even if the drawing were never shown.
  stamp.SetActive(false);
  Frames(1);
  auto px = ScreenPixels();
  // The drawing (32 x 32 at the screen's centre) shows its upper-right quarter; transparent elsewhere.
  ExpectPixels(
      64, 64, [&](int x, int y) { return ScreenAt(px, x, y); },
      [](int x, int y) { return x >= 32 && x < 48 && y >= 32 && y < 48; }, kBlue, kBlack, "shown");
}

// After Release the temporary belongs to the pool and the next user: the component no longer draws,
// clears or shows it.
TEST_F(EffectTest, DrawTextureAfterReleaseLeavesTheTemporaryAlone) {
  DrawTexture& d = Drawing({0.32f, 0.32f});
  GameObject& full = Stamp("full", 32, 32, Color(1, 0, 0, 1), 0, 0);
  d.Release();
  EXPECT_EQ(d.GetRenderTexture(), nullptr);
  EXPECT_EQ(d.spr.Get()->material()->GetTexture("render_texture"), nullptr);
  // Size and format match the released target, so the pool can hand out the same texture again.
  // Its blue fill acts as a marker: a late Draw would leave red and a late Clear would leave
  // transparent pixels.
  auto other = RenderTexture::GetTemporary(32, 32, 24, RenderTextureFormat::ARGB32);
  other->Clear(Color(0, 0, 1, 1));
  ClearLog();
  d.Draw(&full);
  d.Clear();
  EXPECT_EQ(CountLog(LogType::Warning, "without a render texture"), 2u);
  ExpectPixels(
      32, 32, [&](int x, int y) { return At(*other, x, y); }, [](int, int) { return true; }, kBlue, kClear,
      "the other user's texture");
  d.Release();  // twice: nothing
  RenderTexture::ReleaseTemporary(other);

  // Under one pixel on an axis: no target at all.
  ClearLog();
  // 0.005 units are half a pixel at 100 per unit. The other axis is large enough, so one short
  // axis must suffice to refuse the target, and Draw has to cope with its absence.
  DrawTexture& tiny = Drawing({0.005f, 0.32f});
  EXPECT_EQ(tiny.GetRenderTexture(), nullptr);
  tiny.Draw(&full);
  EXPECT_EQ(CountLog(LogType::Warning, "less than one pixel"), 1u);
}

class RippleTest : public EffectTest {
 protected:
  EffectRipple& Ripple(int w, int h, float gridSize = 8) {
    EffectRippleFields f;
    f.texture = Solid(w, h, Color(1, 1, 1, 1));
    f.gridSize = gridSize;
    return GameObject::Create("Water").AddComponent<EffectRipple>(std::move(f));
  }
  // Height at line i, counted upwards along y, and column j along x. The grid must not be empty
  // and the indices must be in range, as nothing is checked here.
  static float H(const EffectRipple& r, int i, int j) { return r.heights()[static_cast<std::size_t>(i * r.col + j)]; }
};

TEST_F(RippleTest, GridOfA64By32Texture) {
  EffectRipple& r = Ripple(64, 32);
  // With 8-pixel cells the counts are 64 / 8 + 1 = 9 and 32 / 8 + 1 = 5, which makes 45 vertices
  // and 8 * 4 cells of 6 indices, 192 in all.
  EXPECT_EQ(r.col, 9);
  EXPECT_EQ(r.row, 5);
  EXPECT_EQ(r.vertices().size(), 45u);
  EXPECT_EQ(r.triangles().size(), 192u);
  EXPECT_NEAR(r.width, 0.64f, 1e-6f);
  // Vertex 44 is the last one, the upper-right corner, half the size away from the centred anchor.
  EXPECT_NEAR(r.vertices()[44].x, 0.32f, 1e-6f);
  EXPECT_NEAR(r.vertices()[44].y, 0.16f, 1e-6f);
  EXPECT_EQ(r.mesh()->name(), "MeshSprite");
  EXPECT_EQ(r.material()->name(), "MeshSprite");
  EXPECT_EQ(r.mesh()->vertices.size(), 45u);
}

TEST_F(RippleTest, StrengthsAndTheirRefusals) {
  EffectRipple& r = Ripple(64, 64);
  EXPECT_EQ(r.dampingFactor(), 0.4375f);
  r.SetRippleStrength(1);
  EXPECT_EQ(r.dampingFactor(), 0.f);
  r.SetRippleStrength(8);
  EXPECT_EQ(r.dampingFactor(), 0.4375f);
  ClearLog();
  // 0.74 probes just under the limit. NaN needs its own case because every ordered comparison with
  // it is false, so a plain test for "less than 0.75" would let it through. A refusal must leave
  // both the strength and the factor derived from it untouched.
  for (float s : {0.74f, 0.5f, 0.f, -2.f, std::numeric_limits<float>::quiet_NaN()}) {
    r.SetRippleStrength(s);
    EXPECT_EQ(r.dampingFactor(), 0.4375f) << s;
    EXPECT_EQ(r.rippleStrength, 8.f) << s;
  }
  EXPECT_EQ(CountLog(LogType::Warning, "is below 0.75"), 5u);

  // With a refused strength the water still settles: 300 steps after a hard push stay finite and small.
  r.SetRippleStrength(0.5f);
  // The radius is in screen pixels, so 20 means 0.2 world units here.
  r.DoTouch(Vector3{32, 32, 0}, 512, 20);
  for (int i = 0; i < 300; ++i) r.Step();
  // The push of 512 serves as the bound: a wave that gained height from step to step would pass it
  // within the 300 steps.
  for (float h : r.heights()) ASSERT_TRUE(std::isfinite(h) && std::fabs(h) < 512) << h;
  for (const Vector2& uv : r.uvs()) ASSERT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
}

TEST_F(RippleTest, OneStepFromASingleImpulse) {
  EffectRipple& r = Ripple(64, 64);        // 9 x 9 vertices 0.08 apart, the centre (4, 4) at the origin
  r.SetEnabled(false);                     // steps by hand only
  r.DoTouch(Vector3{32, 32, 0}, 512, 10);  // the screen's centre, radius 0.1
  // The push falls off as a cosine, from full at the centre to zero at the radius. At 0.08 / 0.1 =
  // 0.8 of the radius the weight is 0.5 + 0.5 * cos(0.8 pi), about 0.0955, so ring is about 48.9.
  const float ring = 512 * (0.5f + 0.5f * std::cos(std::numbers::pi_v<float> * 0.8f));  // neighbours at 0.08
  EXPECT_FLOAT_EQ(H(r, 4, 4), -512);
  for (auto [i, j] : {std::pair{3, 4}, {5, 4}, {4, 3}, {4, 5}}) EXPECT_NEAR(H(r, i, j), -ring, 1e-3f);
  EXPECT_EQ(H(r, 3, 3), 0.f);  // the diagonal lies at 0.113, outside the radius

  r.Step();
  // k is the damping factor at strength 8, and q turns a difference in height into a shift of the
  // texture coordinate.
  const float k = 0.4375f, q = 1.0f / 1048;
  // After this first step a height is k times the sum of its four neighbours' old heights; its own
  // old height plays no part. The centre gets 0.4375 * -4 * 48.9, about -85.6, and (3, 4), next to
  // it, gets 0.4375 * -512 = -224.
  EXPECT_NEAR(H(r, 4, 4), k * -4 * ring, 1e-3f);
  EXPECT_NEAR(H(r, 3, 4), k * -512, 1e-3f);
  EXPECT_NEAR(H(r, 2, 4), k * -ring, 1e-3f);
  EXPECT_NEAR(H(r, 3, 3), k * -2 * ring, 1e-3f);
  // The horizontal coordinate follows the neighbours along y, the vertical one those along x.
  const auto uv = [&](int i, int j) { return r.uvs()[static_cast<std::size_t>(i * 9 + j)]; };
  // The shift uses the heights from before the step: those at (2, 4) and (4, 4) are 0 and -512, a
  // difference of 512. The resting coordinate is 4 / 8 = 0.5 along x and 3 / 8 = 0.375 along y,
  // where both neighbours are 0 and nothing shifts.
  EXPECT_NEAR(uv(3, 4).x, 0.5f + q * 512, 1e-6f);
  EXPECT_NEAR(uv(3, 4).y, 0.375f, 1e-6f);
  EXPECT_NEAR(uv(4, 3).x, 0.375f, 1e-6f);
  EXPECT_NEAR(uv(4, 3).y, 0.5f + q * 512, 1e-6f);
  // The pushes on opposite sides of the centre are equal, so their differences cancel and the
  // coordinate stays at rest.
  EXPECT_NEAR(uv(4, 4).x, 0.5f, 1e-6f);
  EXPECT_EQ(r.mesh()->uv, r.uvs());
}

TEST_F(RippleTest, TouchesAtTheBorderAndFarAway) {
  EffectRipple& r = Ripple(64, 64);
  r.SetEnabled(false);
  r.DoTouch(Vector3{0, 0, 0}, 512, 15);  // the mesh's lower-left corner
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j)
      if (i == 0 || j == 0 || i == 8 || j == 8) {
        // The touch is centred on vertex (0, 0), yet the border must stay at 0. Border vertices
        // lack a neighbour on at least one side, so the wave rule cannot be applied to them.
        ASSERT_EQ(H(r, i, j), 0.f) << i << "," << j;
      }
  // The radius is 0.15 units: (1, 1) lies 0.113 from the corner and is pushed, (2, 2) lies 0.226
  // away and is not.
  EXPECT_LT(H(r, 1, 1), 0.f);
  EXPECT_EQ(H(r, 2, 2), 0.f);
  // A single NaN height would spread to its neighbours with each step, so a position that is not a
  // number must change nothing, even with a huge radius.
  for (Vector3 far : {Vector3{1e30f, -1e30f, 0}, Vector3{std::numeric_limits<float>::quiet_NaN(), 0, 0}}) {
    auto before = r.heights();
    r.DoTouch(far, 512, 1e6f);
    EXPECT_EQ(r.heights(), before);
  }
  // No grid (grid size 0): touches and steps move nothing.
  ClearLog();
  // A cell size of 0 cannot divide the texture into cells, so the component warns and keeps its
  // arrays empty.
  EffectRipple& flat = Ripple(64, 64, 0);
  EXPECT_EQ(CountLog(LogType::Warning, "no grid is built"), 1u);
  flat.DoTouch(Vector3{32, 32, 0});
  flat.Step();
  EXPECT_TRUE(flat.heights().empty());
}

TEST_F(RippleTest, AtMostOneStepAFrame) {
  // Two equal waters with the same touch: driven steps with the frames, while manual is disabled
  // and steps by hand. Equal heights thus show how many steps the frames have made.
  EffectRipple& driven = Ripple(64, 64);
  EffectRipple& manual = Ripple(64, 64);
  manual.SetEnabled(false);
  for (EffectRipple* r : {&driven, &manual}) r->DoTouch(Vector3{32, 32, 0});
  // At 1/30 s a frame: one step each frame, not two.
  for (int frame = 0; frame < 3; ++frame) {
    Frames(1, 1.0 / 30);
    manual.Step();
    // Exact equality is fair because both run the same arithmetic on the same start values. A
    // second step within one frame would part them at once.
    ASSERT_EQ(driven.heights(), manual.heights()) << frame;
  }
  // At 1/60 s: a step every second frame.
  Frames(1, 1.0 / 60);
  // One short frame is not enough for a step, so driven still matches manual, which has not been
  // stepped again. Time left over from the long frames must not trigger one either.
  EXPECT_EQ(driven.heights(), manual.heights());
  Frames(1, 1.0 / 60);
  manual.Step();
  EXPECT_EQ(driven.heights(), manual.heights());
}

TEST_F(EffectTest, SceneDocumentsSetTheFieldsBeforeCreation) {
  // The type names used in the nodes below have to be registered before Build can create their
  // components.
  Lumeko::Modules::Effect::RegisterEffectComponents();
  auto texture = Solid(64, 32, Color(1, 1, 1, 1));
  // The loader captures the local texture by reference, so it must not outlive this test.
  Assets::SceneDocument::SetAssetLoader(
      [&](const std::string& address, Assets::AssetKind) -> std::shared_ptr<Assets::Asset> {
        return address == "water.png" ? texture : nullptr;
      });
  Assets::SceneNode node;
  node.name = "Kit";
  node.components = {
      {"Lumeko.Modules.Effect.EffectRipple", R"({"texture":{"asset":"water.png"},"gridSize":16,"anchor":[0,0]})"},
  };
  Assets::SceneNode drawing;
  drawing.name = "Drawing";
  drawing.components = {{"Lumeko.Modules.Effect.DrawTexture", R"({"size":[0.2,0.1],"anchor":[0,1]})"}};
  Assets::SceneNode mesh;
  mesh.name = "Mesh";
  // The texture is a bare string here but an object with an asset key in the ripple's node; both
  // forms must load.
  mesh.components = {{"Lumeko.Modules.MeshSprite", R"({"texture":"water.png","row":3,"col":2,"anchor":[0,0]})"}};
  GameObject& kit = Assets::SceneDocument::Build(node, nullptr, {});
  GameObject& draw = Assets::SceneDocument::Build(drawing, nullptr, {});
  GameObject& meshGo = Assets::SceneDocument::Build(mesh, nullptr, {});
  // Removed before the first ASSERT, since a failing one returns from the test and would leave the
  // loader with a dangling reference.
  Assets::SceneDocument::SetAssetLoader(nullptr);

  EffectRipple* r = kit.GetComponent<EffectRipple>();
  ASSERT_NE(r, nullptr);
  // 64 / 16 + 1 = 5 columns and 32 / 16 + 1 = 3 rows, so the grid was built with the document's
  // texture and grid size.
  EXPECT_EQ(r->col, 5);
  EXPECT_EQ(r->row, 3);
  EXPECT_EQ(r->vertices().front(), (Vector3{0, 0, 0}));
  DrawTexture* d = draw.GetComponent<DrawTexture>();
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->GetRenderTexture(), nullptr);
  EXPECT_EQ(d->GetRenderTexture()->width(), 20);
  EXPECT_EQ(d->GetRenderTexture()->height(), 10);
  // The pivot is in pixels: the anchor (0, 1) times the 20 x 10 target gives (0, 10), the
  // upper-left corner.
  EXPECT_EQ(d->spr.Get()->sprite()->pivot(), (Vector2{0, 10}));
  MeshSprite* m = meshGo.GetComponent<MeshSprite>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetVertices().size(), 6u);
  // The node gives no size, so it comes from the 64 x 32 texture; with the anchor at (0, 0) the
  // last vertex is the full 0.64 x 0.32.
  EXPECT_EQ(m->GetVertices().back(), (Vector3{0.64f, 0.32f, 0}));
}

}  // namespace
