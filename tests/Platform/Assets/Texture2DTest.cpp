// Pixel writes and region copies of 2D textures, sprites over a texture rectangle and built-in textures.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Assets/BuiltinResources.h"
#include "Platform/Assets/Sprite.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Render/ImageConversion.h"

namespace {

using Engine::Color32;
using Engine::TextureFormat;
using Engine::Assets::Texture2D;

// A texture whose pixel (x, y) from the lower-left is (x, y, seed, 200).
std::shared_ptr<Texture2D> Numbered(int w, int h, std::uint8_t seed, TextureFormat format = TextureFormat::RGBA32) {
  auto t = std::make_shared<Texture2D>(w, h, format);
  std::vector<Color32> px;
  // Rows run bottom to top, so pixel (x, y) sits at index y * w + x: in a 5 by 4 texture, (1, 2)
  // is entry 11.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.emplace_back(x, y, seed, 200);
  // A failed write is reported here, but the texture is still returned, so the calling test goes
  // on.
  EXPECT_TRUE(t->SetPixels32(0, 0, w, h, px));
  return t;
}

// Converts to byte channels, so the tests can compare exact values instead of floats with a
// tolerance.
Color32 At(const Texture2D& t, int x, int y) { return Color32(t.GetPixel(x, y)); }

TEST(Texture2DTest, SetPixels32WritesTheBlockFromTheLowerLeftAndNothingElse) {
  Texture2D t(4, 3);
  // A 2 by 2 block needs four entries; the fifth has values of its own, so it would stand out if
  // it were written anywhere.
  std::vector<Color32> block{{1, 0, 0, 9}, {2, 0, 0, 9}, {3, 0, 0, 9}, {4, 0, 0, 9}, {99, 99, 99, 99}};
  auto before = t.version();
  ASSERT_TRUE(t.SetPixels32(1, 1, 2, 2, block));  // a longer array is read only as far as needed
  EXPECT_EQ(t.version(), before);                 // shows after Apply, like SetPixel
  // Entry i lands at (1 + i % 2, 1 + i / 2): entry 1 goes to (2, 1), and entry 2 starts the next
  // row up at (1, 2).
  EXPECT_EQ(At(t, 1, 1), Color32(1, 0, 0, 9));
  EXPECT_EQ(At(t, 2, 1), Color32(2, 0, 0, 9));
  EXPECT_EQ(At(t, 1, 2), Color32(3, 0, 0, 9));
  EXPECT_EQ(At(t, 2, 2), Color32(4, 0, 0, 9));
  // Pixels around the block, the corners nearest the origin and the right edge among them, must
  // still hold the zeros of a new texture.
  for (auto [x, y] : {std::pair{0, 0}, {3, 0}, {0, 2}, {3, 2}, {1, 0}, {2, 0}})
    EXPECT_EQ(At(t, x, y), Color32(0, 0, 0, 0));

  Texture2D rgb(2, 1, TextureFormat::RGB24);
  // The alphas given, 0 and 7, have no place in RGB24, so neither of them can be read back.
  ASSERT_TRUE(rgb.SetPixels32(0, 0, 2, 1, {{10, 20, 30, 0}, {40, 50, 60, 7}}));
  EXPECT_EQ(At(rgb, 0, 0), Color32(10, 20, 30, 255));  // no alpha in the format
}

TEST(Texture2DTest, SetPixels32RefusesBlocksOutsideOrShortArraysWholly) {
  struct Case {
    const char* why;
    int x, y, w, h;
    std::size_t count;
  };
  // Measured against a 4 by 3 texture: x 3 with width 2 ends at 5, and y 2 with height 2 ends at
  // 4. In the last case 2 + 0x7fffffff does not fit a signed 32-bit int, so a bounds test that
  // adds corner and width in that type can't be relied on to refuse it.
  const Case cases[] = {
      {"past the right edge", 3, 0, 2, 1, 2},
      {"past the top", 0, 2, 1, 2, 2},
      {"negative corner", -1, 0, 1, 1, 1},
      {"empty block", 0, 0, 0, 1, 1},
      {"negative size", 0, 0, -2, 1, 4},
      {"array too short", 0, 0, 2, 2, 3},
      {"wraps in 32 bits", 2, 0, 0x7fffffff, 1, 1},
  };
  for (const Case& c : cases) {
    // A new texture for each case starts with zero bytes, so a single nonzero byte afterwards
    // proves a partial write.
    Texture2D t(4, 3);
    EXPECT_FALSE(t.SetPixels32(c.x, c.y, c.w, c.h, std::vector<Color32>(c.count, Color32(9, 9, 9, 9)))) << c.why;
    // ASSERT stops at the first changed byte; EXPECT would report each one of them.
    for (auto b : t.rgba()) ASSERT_EQ(b, 0) << c.why << ": a refused write changed pixels";
  }
}

TEST(Texture2DTest, CopyRegionMovesABlockBetweenTexturesAndConvertsTheFormat) {
  // Each source pixel carries its own coordinates, so a block copied from the wrong place or with
  // swapped axes shows in the colours.
  auto src = Numbered(5, 4, 7);
  Texture2D page(8, 8, TextureFormat::ARGB32);
  auto before = page.version();
  // The arguments are source corner (1, 2), size 3 by 2 and target corner (4, 5).
  ASSERT_TRUE(page.CopyRegion(*src, 1, 2, 3, 2, 4, 5));
  EXPECT_GT(page.version(), before);  // shows at once
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // The block covers x 4 to 6 and y 5 to 6 of the page; the upper bounds are exclusive.
      bool inside = x >= 4 && x < 7 && y >= 5 && y < 7;
      // Goes back from the page to the source: page pixel (5, 6) came from source (2, 3), so it
      // must read (2, 3, 7, 200). Outside the block the page must still be zero.
      Color32 want = inside ? Color32(x - 4 + 1, y - 5 + 2, 7, 200) : Color32(0, 0, 0, 0);
      ASSERT_EQ(At(page, x, y), want) << x << "," << y;
    }

  Texture2D rgb(3, 3, TextureFormat::RGB24);
  // The target corner is (1, 1), so the pixel checked next, (2, 2), comes from source (1, 1).
  ASSERT_TRUE(rgb.CopyRegion(*src, 0, 0, 2, 2, 1, 1));
  EXPECT_EQ(At(rgb, 2, 2), Color32(1, 1, 7, 255));  // alpha dropped on the way into RGB24
  auto fromRgb = std::make_shared<Texture2D>(2, 2, TextureFormat::RGB24);
  Texture2D rgba(2, 2);
  // The source was never written and is black, and the target starts with alpha 0, so an alpha of
  // 255 afterwards can come only from the copy.
  ASSERT_TRUE(rgba.CopyRegion(*fromRgb, 0, 0, 2, 2, 0, 0));
  EXPECT_EQ(At(rgba, 1, 1), Color32(0, 0, 0, 255));  // RGB24 reads opaque
}

TEST(Texture2DTest, CopyRegionRefusesBlocksOutsideEitherTexture) {
  struct Case {
    const char* why;
    int sx, sy, w, h, dx, dy;
  };
  // The source is 5 by 4 and the page 6 by 6. Reading 3 columns from x 3 ends at 6, past the
  // source; writing 3 columns from x 4 ends at 7, past the page. Each side needs its own check, as
  // a block can fit one texture and not the other.
  const Case cases[] = {
      {"source past the right", 3, 0, 3, 1, 0, 0},
      {"source past the top", 0, 3, 1, 2, 0, 0},
      {"target past the right", 0, 0, 3, 1, 4, 0},
      {"target past the top", 0, 0, 1, 3, 0, 4},
      {"negative source", -1, 0, 1, 1, 0, 0},
      {"negative target", 0, 0, 1, 1, 0, -1},
      {"empty", 0, 0, 0, 0, 0, 0},
      {"huge width wraps", 1, 0, 0x7fffffff, 1, 1, 0},
  };
  auto src = Numbered(5, 4, 1);
  for (const Case& c : cases) {
    Texture2D page(6, 6);
    auto before = page.version();
    EXPECT_FALSE(page.CopyRegion(*src, c.sx, c.sy, c.w, c.h, c.dx, c.dy)) << c.why;
    // A successful copy raises the version at once, so an unchanged version shows that the refusal
    // came before that step.
    EXPECT_EQ(page.version(), before) << c.why;
    for (auto b : page.rgba()) ASSERT_EQ(b, 0) << c.why;
  }
  auto self = Numbered(4, 4, 3);
  // The source block covers 0 to 1 on both axes and the target 1 to 2, so they share pixel (1, 1).
  // The next call moves the target to 2 to 3, which shares nothing and is allowed within one
  // texture.
  EXPECT_FALSE(self->CopyRegion(*self, 0, 0, 2, 2, 1, 1)) << "overlapping blocks of one texture";
  EXPECT_TRUE(self->CopyRegion(*self, 0, 0, 2, 2, 2, 2));
  EXPECT_EQ(At(*self, 3, 3), Color32(1, 1, 3, 200));
}

TEST(Texture2DTest, SpriteCreateKeepsRectPivotAndMeshSettings) {
  auto tex = Numbered(64, 32, 0);
  // The pivot goes in as a fraction of the rectangle and comes out in pixels: 0.25 of width 20 is
  // 5, and 1 of height 10 is 10.
  auto s =
      Engine::Sprite::Create(tex, {8, 4, 20, 10}, {0.25f, 1.f}, 50, 1, Engine::SpriteMeshType::FullRect, {1, 2, 3, 4});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->texture(), tex);
  EXPECT_FLOAT_EQ(s->rect().x, 8);
  EXPECT_FLOAT_EQ(s->rect().width, 20);
  EXPECT_FLOAT_EQ(s->pivot().x, 5);  // pixels from the rectangle's corner
  EXPECT_FLOAT_EQ(s->pivot().y, 10);
  EXPECT_FLOAT_EQ(s->pixelsPerUnit(), 50);
  EXPECT_EQ(s->extrude(), 1u);
  EXPECT_EQ(s->meshType(), Engine::SpriteMeshType::FullRect);
  EXPECT_FLOAT_EQ(s->border().w, 4);
  // World size is pixels divided by pixels per unit: 20 / 50 = 0.4.
  EXPECT_FLOAT_EQ(s->worldSize().x, 0.4f);

  // On the 64 by 32 texture the first ends at x 68 and the second at y 34; then come a negative
  // corner and an empty width. NaN needs care, since comparisons such as width <= 0 are false for
  // it.
  const Engine::Rect bad[] = {{60, 0, 8, 8}, {0, 30, 4, 4}, {-1, 0, 4, 4}, {0, 0, 0, 4}, {0, 0, NAN, 4}};
  for (const auto& r : bad) EXPECT_FALSE(Engine::Sprite::Create(tex, r, {0.5f, 0.5f})) << r.x << "," << r.y;
  EXPECT_FALSE(Engine::Sprite::Create(nullptr, {0, 0, 1, 1}, {0.5f, 0.5f}));
}

TEST(Texture2DTest, BuiltinTexturesLoadByPathInsideTheResourceFolder) {
  auto tex = Numbered(3, 2, 5);
  // The keys are the full paths the reader is asked for: LoadTexture turns "UI/Star" into one by
  // adding the folder in front and .png at the end.
  std::map<std::string, std::string> files{
      {"Kv2App/Resources/UI/Star.png", Engine::Render::EncodePng(3, 2, tex->rgba())},
      {"Kv2App/Resources/Broken.png", "not a png"},
  };
  std::vector<std::string> asked;
  // The reader is held in static state and captures this test's locals by reference, so it has to
  // be taken out again before they go.
  Engine::Assets::BuiltinResources::SetFileReader([&](const std::string& p) -> std::optional<std::string> {
    asked.push_back(p);
    auto it = files.find(p);
    return it == files.end() ? std::nullopt : std::optional(it->second);
  });
  auto star = Engine::Assets::BuiltinResources::LoadTexture("UI/Star");
  ASSERT_TRUE(star);
  // The name is the last part of the path, without folder or extension.
  EXPECT_EQ(star->name(), "Star");
  EXPECT_EQ(star->rgba(), tex->rgba());
  // Both failures give null: here the reader has no such file, and in the next line it returns
  // bytes that do not decode as a PNG.
  EXPECT_FALSE(Engine::Assets::BuiltinResources::LoadTexture("Missing"));
  EXPECT_FALSE(Engine::Assets::BuiltinResources::LoadTexture("Broken"));
  // The loads above have filled the list; from here on it must show requests made for the refused
  // paths alone.
  asked.clear();
  for (const char* p : {"../secret", "/etc/passwd", "", "UI/../../x", "UI\\..\\x"})
    EXPECT_FALSE(Engine::Assets::BuiltinResources::LoadTexture(p)) << p;
  EXPECT_TRUE(asked.empty()) << "a path leaving the folder reached the reader";
  // Ends the use of the lambda while `files` and `asked` still exist.
  Engine::Assets::BuiltinResources::SetFileReader(nullptr);
}

}  // namespace
