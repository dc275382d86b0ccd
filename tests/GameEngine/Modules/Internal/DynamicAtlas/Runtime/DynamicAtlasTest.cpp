// The runtime atlas: placement and free areas, counts, clearing, new pages, failures and re-entrant
// callbacks; the image and sprite components; saving a texture.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlas.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasComponents.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasMgr.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicImage.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicSaveFolder.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicSprite.h"
#include "Platform/Assets/BuiltinResources.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Files/FileError.h"
#include "Platform/Render/ImageConversion.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace {

using Engine::Color32;
using Engine::Rect;
using Engine::Assets::Texture2D;
using namespace Orbitex;

// A texture named `name` whose pixel (x, y) is (x, y, seed, 255).
std::shared_ptr<Texture2D> Tex(const std::string& name, int w, int h, std::uint8_t seed = 1) {
  auto t = std::make_shared<Texture2D>(w, h);
  std::vector<Color32> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.emplace_back(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), seed, 255);
  t->SetPixels32(0, 0, w, h, px);
  t->SetName(name);
  return t;
}

// What a callback was given.
struct Answers {
  std::vector<std::pair<std::shared_ptr<Texture2D>, Rect>> got;
  OnCallBackTexRect Callback() {
    return [this](std::shared_ptr<Texture2D> t, Rect r) { got.emplace_back(t, r); };
  }
};

std::vector<std::string> FreeList(const DynamicAtlasPage& page) {
  std::vector<std::string> out;
  for (const auto& a : page.freeAreasList()) out.push_back(a->ToString());
  return out;
}

std::string Text(int x, int y, int w, int h) { return IntegerRectangle{x, y, w, h}.ToString(); }

bool SameRect(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

class DynamicAtlasTest : public Lumeko::Testing::EngineFixture {
 protected:
  void TearDown() override {
    Engine::Assets::BuiltinResources::SetFileReader(nullptr);
    DynamicSaveFolder::SetFolderForTesting({});
    EngineFixture::TearDown();
  }
  // Built-in resources served from a table of PNG files by resource path.
  void ServeBuiltins(std::map<std::string, std::shared_ptr<Texture2D>> textures) {
    builtins_.clear();
    for (auto& [path, t] : textures)
      builtins_["Kv2App/Resources/" + path + ".png"] = Engine::Render::EncodePng(t->width(), t->height(), t->rgba());
    Engine::Assets::BuiltinResources::SetFileReader([this](const std::string& p) -> std::optional<std::string> {
      ++reads_;
      auto it = builtins_.find(p);
      return it == builtins_.end() ? std::nullopt : std::optional(it->second);
    });
  }
  std::map<std::string, std::string> builtins_;
  int reads_ = 0;
};

TEST_F(DynamicAtlasTest, IntegerRectangleTextAndDerivedValues) {
  IntegerRectangle r{3, 4, 10, 20};
  EXPECT_EQ(r.ToString(), "x3_y:4_width:10_height20_top:24_right13");
  EXPECT_EQ(r.size(), 200);
  EXPECT_TRUE(SameRect(r.rect(), Rect(3, 4, 10, 20)));
}

TEST_F(DynamicAtlasTest, APageSizedTextureFillsAnEmptyPage) {
  DynamicAtlas atlas(DynamicAtlasGroup::Size_256);
  Answers a;
  atlas.SetTexture(Tex("full", 256, 256), a.Callback());
  ASSERT_EQ(a.got.size(), 1u);
  EXPECT_EQ(a.got[0].first, atlas.pageList()[0]->texture());
  EXPECT_TRUE(SameRect(a.got[0].second, Rect(0, 0, 256, 256)));
  EXPECT_TRUE(atlas.pageList()[0]->freeAreasList().empty());
  EXPECT_EQ(atlas.pageList().size(), 1u);
}

TEST_F(DynamicAtlasTest, HundredSquaresFollowTheFreeList) {
  DynamicAtlas atlas(DynamicAtlasGroup::Size_1024);
  const DynamicAtlasPage& page = *atlas.pageList()[0];
  EXPECT_EQ(page.texture()->name(), "DynamicAtlas-1024*1024-0");
  EXPECT_EQ(FreeList(page), std::vector<std::string>{Text(0, 0, 1024, 1024)});
  Answers a;
  atlas.SetTexture(Tex("a", 100, 100), a.Callback());
  EXPECT_EQ(FreeList(page), (std::vector<std::string>{Text(0, 104, 1024, 920), Text(104, 0, 920, 1024)}));
  atlas.SetTexture(Tex("b", 100, 100), a.Callback());
  ASSERT_EQ(a.got.size(), 2u);
  EXPECT_TRUE(SameRect(a.got[0].second, Rect(0, 0, 100, 100)));
  EXPECT_TRUE(SameRect(a.got[1].second, Rect(0, 104, 100, 100)));
  // Both areas are cut ((104, 0, ...) only touches the divider's right edge, and comes back whole);
  // the pieces inside another piece go.
  EXPECT_EQ(FreeList(page), (std::vector<std::string>{Text(0, 208, 1024, 816), Text(104, 0, 920, 1024)}));
  // A third goes to the area furthest left: (0, 208).
  atlas.SetTexture(Tex("c", 100, 100), a.Callback());
  EXPECT_TRUE(SameRect(a.got[2].second, Rect(0, 208, 100, 100)));
  // The pixels were copied, lower-left to lower-left.
  const Texture2D& tex = *page.texture();
  EXPECT_EQ(Color32(tex.GetPixel(0, 104)), Color32(0, 0, 1, 255));
  EXPECT_EQ(Color32(tex.GetPixel(99, 203)), Color32(99, 99, 1, 255));
  EXPECT_EQ(Color32(tex.GetPixel(100, 104)), Color32(0, 0, 0, 0));  // padding stays transparent
}

TEST_F(DynamicAtlasTest, ATextureMayFillAnAreaUnpaddedUpToThePageEdge) {
  DynamicAtlas atlas(DynamicAtlasGroup::Size_256);
  Answers a;
  atlas.SetTexture(Tex("tall", 100, 252), a.Callback());  // padded height 256: an exact fit of the page
  EXPECT_EQ(FreeList(*atlas.pageList()[0]), std::vector<std::string>{Text(104, 0, 152, 256)});
  atlas.SetTexture(Tex("edge", 152, 20), a.Callback());  // 156 with padding: only the bare size fits
  ASSERT_EQ(atlas.pageList().size(), 1u);
  EXPECT_TRUE(SameRect(a.got[1].second, Rect(104, 0, 152, 20)));
  EXPECT_EQ(FreeList(*atlas.pageList()[0]), std::vector<std::string>{Text(104, 24, 152, 232)});
  atlas.SetTexture(Tex("next", 148, 10), a.Callback());
  EXPECT_TRUE(SameRect(a.got[2].second, Rect(104, 24, 148, 10)));
}

TEST_F(DynamicAtlasTest, NamesAreCountedAndTheFirstTextureOfANameWins) {
  DynamicAtlas atlas(DynamicAtlasGroup::Size_256);
  Answers a;
  atlas.SetTexture(Tex("same", 20, 20, 1), a.Callback());
  atlas.SetTexture(Tex("same", 30, 10, 2), a.Callback());  // other pixels, other size: same entry
  ASSERT_EQ(a.got.size(), 2u);
  EXPECT_TRUE(SameRect(a.got[1].second, a.got[0].second));
  EXPECT_EQ(atlas.FindTexture("same")->referenceCount, 2);
  EXPECT_EQ(Color32(atlas.pageList()[0]->texture()->GetPixel(0, 0)), Color32(0, 0, 1, 255));
  atlas.SetTexture(Tex("same", 20, 20), nullptr);  // no callback: not counted
  EXPECT_EQ(atlas.FindTexture("same")->referenceCount, 2);

  atlas.RemoveTexture("other");  // unknown: nothing
  atlas.RemoveTexture("same");
  ASSERT_TRUE(atlas.FindTexture("same"));
  EXPECT_EQ(atlas.FindTexture("same")->referenceCount, 1);
  atlas.RemoveTexture("same");
  EXPECT_FALSE(atlas.FindTexture("same"));
  EXPECT_EQ(Color32(atlas.pageList()[0]->texture()->GetPixel(0, 0)), Color32(0, 0, 1, 255));  // no clearRange
}

TEST_F(DynamicAtlasTest, ClearRangeMakesTheRectangleTransparentButNeverReusesIt) {
  DynamicAtlas atlas(DynamicAtlasGroup::Size_256);
  Answers a;
  atlas.SetTexture(Tex("gone", 40, 40), a.Callback());
  const Texture2D& page = *atlas.pageList()[0]->texture();
  auto version = page.version();
  atlas.RemoveTexture("gone", true);
  EXPECT_GT(page.version(), version);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(Color32(page.GetPixel(x, y)), Color32(0, 0, 0, 0));
  EXPECT_EQ(CountLog(Engine::LogType::Log, "Remove Texture:gone"), 1u);
  atlas.SetTexture(Tex("next", 40, 40), a.Callback());
  EXPECT_FALSE(SameRect(a.got[1].second, Rect(0, 0, 40, 40)));
  EXPECT_TRUE(SameRect(a.got[1].second, Rect(0, 44, 40, 40)));
}

TEST_F(DynamicAtlasTest, AFullPageAddsANamedPage) {
  DynamicAtlas atlas(DynamicAtlasGroup::Size_1024);
  Answers a;
  atlas.SetTexture(Tex("big", 1024, 1000), a.Callback());
  atlas.SetTexture(Tex("small", 10, 30), a.Callback());
  ASSERT_EQ(atlas.pageList().size(), 2u);
  EXPECT_EQ(atlas.pageList()[1]->index(), 1);
  EXPECT_EQ(atlas.pageList()[1]->texture()->name(), "DynamicAtlas-1024*1024-1");
  EXPECT_EQ(a.got[1].first, atlas.pageList()[1]->texture());
  EXPECT_TRUE(SameRect(a.got[1].second, Rect(0, 0, 10, 30)));
  EXPECT_EQ(atlas.FindTexture("small")->texIndex, 1);
  EXPECT_EQ(CountLog(Engine::LogType::Log, "width:10, height:30"), 1u);
  EXPECT_EQ(CountLog(Engine::LogType::Log, "No Free Area----Create New Page"), 1u);
  EXPECT_EQ(Color32(atlas.pageList()[1]->texture()->GetPixel(9, 29)), Color32(9, 29, 1, 255));
}

TEST_F(DynamicAtlasTest, FailuresAnswerNullAndAZeroRectangle) {
  ServeBuiltins({{"Big", Tex("Big", 300, 10)}});
  struct Case {
    const char* why;
    std::function<void(DynamicAtlas&, const OnCallBackTexRect&)> call;
    const char* log;
  };
  const Case cases[] = {
      {"null texture", [](DynamicAtlas& d, const OnCallBackTexRect& c) { d.SetTexture(nullptr, c); },
       "Texture is Null"},
      {"too wide", [](DynamicAtlas& d, const OnCallBackTexRect& c) { d.SetTexture(Tex("w", 257, 1), c); },
       "Texture is too big"},
      {"too tall", [](DynamicAtlas& d, const OnCallBackTexRect& c) { d.SetTexture(Tex("t", 1, 257), c); },
       "Texture is too big"},
      {"missing resource", [](DynamicAtlas& d, const OnCallBackTexRect& c) { d.GetTeture("Nope", c); },
       "Failed To load Texture:Nope"},
      {"path out of the folder", [](DynamicAtlas& d, const OnCallBackTexRect& c) { d.GetTeture("../x", c); },
       "Failed To load Texture:../x"},
      // A loaded texture is checked too; it would overrun even a new page.
      {"resource too big", [](DynamicAtlas& d, const OnCallBackTexRect& c) { d.GetTeture("Big", c); },
       "Texture is too big"},
  };
  for (const Case& c : cases) {
    ClearLog();
    DynamicAtlas atlas(DynamicAtlasGroup::Size_256);
    Answers a;
    c.call(atlas, a.Callback());
    ASSERT_EQ(a.got.size(), 1u) << c.why;
    EXPECT_FALSE(a.got[0].first) << c.why;
    EXPECT_TRUE(SameRect(a.got[0].second, Rect())) << c.why;
    EXPECT_EQ(CountLog(Engine::LogType::Error, c.log), 1u) << c.why;
    EXPECT_EQ(atlas.pageList().size(), 1u) << c.why;
    EXPECT_EQ(FreeList(*atlas.pageList()[0]), std::vector<std::string>{Text(0, 0, 256, 256)}) << c.why;
  }
}

TEST_F(DynamicAtlasTest, BuiltinTexturesAreKeptUnderTheRequestedPath) {
  ServeBuiltins({{"UI/Icons/Star", Tex("Star", 16, 8, 7)}});
  DynamicAtlas atlas(DynamicAtlasGroup::Size_256);
  Answers a;
  atlas.GetTeture("UI/Icons/Star", a.Callback());
  atlas.GetTeture("UI/Icons/Star", a.Callback());
  ASSERT_EQ(a.got.size(), 2u);
  EXPECT_EQ(reads_, 1);  // the second request found the entry
  EXPECT_TRUE(a.got[0].first);
  EXPECT_TRUE(SameRect(a.got[1].second, a.got[0].second));
  EXPECT_EQ(atlas.FindTexture("UI/Icons/Star")->referenceCount, 2);
  EXPECT_FALSE(atlas.FindTexture("Star"));
  EXPECT_EQ(Color32(a.got[0].first->GetPixel(15, 7)), Color32(15, 7, 7, 255));
}

TEST_F(DynamicAtlasTest, ACallbackMayPlaceAndRemoveTexturesWhileBeingAnswered) {
  DynamicAtlas atlas(DynamicAtlasGroup::Size_256);
  Answers inner;
  std::vector<Rect> outer;
  atlas.SetTexture(Tex("outer", 20, 20), [&](std::shared_ptr<Texture2D> t, Rect r) {
    ASSERT_TRUE(t);
    outer.push_back(r);
    atlas.SetTexture(Tex("inner", 30, 30), inner.Callback());
  });
  ASSERT_EQ(outer.size(), 1u);
  ASSERT_EQ(inner.got.size(), 1u);
  EXPECT_TRUE(SameRect(outer[0], Rect(0, 0, 20, 20)));
  EXPECT_TRUE(inner.got[0].first);
  EXPECT_TRUE(SameRect(inner.got[0].second, Rect(0, 24, 30, 30)));
  EXPECT_EQ(atlas.FindTexture("outer")->referenceCount, 1);
  EXPECT_EQ(atlas.FindTexture("inner")->referenceCount, 1);

  // A callback that drops its own texture at once leaves no entry and no stale record behind.
  atlas.SetTexture(Tex("brief", 10, 10), [&](std::shared_ptr<Texture2D>, Rect) { atlas.RemoveTexture("brief"); });
  EXPECT_FALSE(atlas.FindTexture("brief"));
  atlas.SetTexture(Tex("brief", 10, 10), inner.Callback());
  EXPECT_EQ(atlas.FindTexture("brief")->referenceCount, 1);
  // A throwing callback is logged; the atlas stays whole.
  atlas.SetTexture(Tex("throws", 10, 10), [](std::shared_ptr<Texture2D>, Rect) { throw std::runtime_error("boom"); });
  EXPECT_EQ(atlas.FindTexture("throws")->referenceCount, 1);
  EXPECT_GE(CountLog(Engine::LogType::Exception, "boom") + CountLog(Engine::LogType::Error, "boom"), 1u);
}

TEST_F(DynamicAtlasTest, ManagerReusesRecordsAndKeepsOneAtlasPerSize) {
  DynamicAtlasMgr& mgr = DynamicAtlasMgr::S();
  mgr.ClearAllCache();
  EXPECT_EQ(&mgr.GetDynamicAtlas(DynamicAtlasGroup::Size_512), &mgr.GetDynamicAtlas(DynamicAtlasGroup::Size_512));
  EXPECT_EQ(mgr.GetDynamicAtlas(DynamicAtlasGroup::Size_512).width(), 512);
  auto fresh = mgr.AllocateSaveTextureData();
  EXPECT_EQ(fresh->texIndex, -1);
  SaveTextureData* raw = fresh.get();
  mgr.ReleaseSaveTextureData(std::move(fresh));
  EXPECT_EQ(mgr.freeSaveTextureDataCount(), 1u);
  EXPECT_EQ(mgr.AllocateSaveTextureData().get(), raw);
  auto r = mgr.AllocateIntegerRectangle(1, 2, 3, 4);
  mgr.ReleaseIntegerRectangle(std::move(r));
  auto again = mgr.AllocateIntegerRectangle(5, 6, 7, 8);
  EXPECT_EQ(again->ToString(), Text(5, 6, 7, 8));
  mgr.ReleaseIntegerRectangle(std::move(again));
  mgr.ReleaseGetTextureData(mgr.AllocateGetTextureData());
  mgr.ClearAllCache();
  EXPECT_EQ(mgr.freeGetTextureDataCount() + mgr.freeSaveTextureDataCount() + mgr.freeIntegerRectangleCount(), 0u);

  // Clear gives the records back and forgets the names; pages and pixels stay.
  DynamicAtlas atlas(DynamicAtlasGroup::Size_256);
  Answers a;
  atlas.SetTexture(Tex("x", 8, 8), a.Callback());
  atlas.SetTexture(Tex("y", 8, 8), a.Callback());
  atlas.Clear();
  EXPECT_EQ(mgr.freeSaveTextureDataCount(), 2u);
  EXPECT_FALSE(atlas.FindTexture("x"));
  EXPECT_EQ(Color32(atlas.pageList()[0]->texture()->GetPixel(1, 1)), Color32(1, 1, 1, 255));
  atlas.SetTexture(Tex("x", 8, 8), a.Callback());
  EXPECT_FALSE(SameRect(a.got[2].second, a.got[0].second));
}

// --- components ---

TEST_F(DynamicAtlasTest, DynamicImageMovesItsSpriteIntoTheAtlasWhenItWakes) {
  auto tex = Tex("ImageTex", 40, 20);
  auto original = Engine::Sprite::Create(tex, Rect(0, 0, 40, 20), {0.25f, 0.75f}, 50, 0, Engine::SpriteMeshType::Tight,
                                         {1, 2, 3, 4});
  auto& go = Engine::GameObject::Create("img");
  go.SetActive(false);
  auto& image = go.AddComponent<DynamicImage>();
  image.atlasGroup = DynamicAtlasGroup::Size_256;
  image.SetSprite(original);
  go.SetActive(true);  // wakes: the image's sprite is already set

  DynamicAtlas& atlas = DynamicAtlasMgr::S().GetDynamicAtlas(DynamicAtlasGroup::Size_256);
  EXPECT_EQ(image.group(), DynamicAtlasGroup::Size_256);
  EXPECT_EQ(image.spriteName(), "ImageTex");
  EXPECT_EQ(image.defaultSprite(), original);
  ASSERT_TRUE(image.sprite());
  const Engine::Sprite& made = *image.sprite();
  EXPECT_EQ(made.texture()->name().rfind("DynamicAtlas-256*256-", 0), 0u);
  const SaveTextureData* entry = atlas.FindTexture("ImageTex");
  ASSERT_TRUE(entry);
  EXPECT_TRUE(SameRect(made.rect(), entry->rect));
  EXPECT_FLOAT_EQ(made.pixelsPerUnit(), 50);
  EXPECT_FLOAT_EQ(made.border().w, 4);
  EXPECT_FLOAT_EQ(made.pivot().x, 10);  // the default sprite's pivot, as a fraction: 0.25 of 40
  EXPECT_FLOAT_EQ(made.pivot().y, 15);
  EXPECT_EQ(made.extrude(), 1u);
  EXPECT_EQ(made.meshType(), Engine::SpriteMeshType::FullRect);

  // A failed request keeps the picture; the same name again does nothing.
  ServeBuiltins({{"Other", Tex("Other", 8, 8)}});
  image.SetImage("Missing");
  EXPECT_EQ(image.sprite().get(), &made);
  image.SetImage("Other");
  ASSERT_TRUE(image.sprite());
  EXPECT_TRUE(SameRect(image.sprite()->rect(), atlas.FindTexture("Other")->rect));
  auto shown = image.sprite();
  image.SetImage("Other");
  EXPECT_EQ(image.sprite(), shown);
  EXPECT_EQ(atlas.FindTexture("Other")->referenceCount, 1);
  image.RemoveImage();
  EXPECT_FALSE(atlas.FindTexture("Other"));
  atlas.Clear();
}

TEST_F(DynamicAtlasTest, DynamicImageWithoutASpriteWaitsForSetImage) {
  ServeBuiltins({{"Plain", Tex("Plain", 12, 6)}});
  auto& go = Engine::GameObject::Create("img");
  auto& image = go.AddComponent<DynamicImage>();  // no sprite: takes no atlas yet
  EXPECT_FALSE(image.sprite());
  image.atlasGroup = DynamicAtlasGroup::Size_512;
  image.SetImage("Plain");
  ASSERT_TRUE(image.sprite());
  EXPECT_EQ(image.group(), DynamicAtlasGroup::Size_512);
  EXPECT_EQ(image.defaultSprite(), image.sprite());
  EXPECT_FLOAT_EQ(image.sprite()->pixelsPerUnit(), 100);
  EXPECT_FLOAT_EQ(image.sprite()->pivot().x, 6);
  image.atlasGroup = DynamicAtlasGroup::Size_256;  // the atlas is taken once
  ServeBuiltins({{"Plain2", Tex("Plain2", 12, 6)}});
  image.SetImage("Plain2");
  EXPECT_EQ(image.group(), DynamicAtlasGroup::Size_512);
  EXPECT_TRUE(DynamicAtlasMgr::S().GetDynamicAtlas(DynamicAtlasGroup::Size_512).FindTexture("Plain2"));
  DynamicAtlasMgr::S().GetDynamicAtlas(DynamicAtlasGroup::Size_512).Clear();
}

TEST_F(DynamicAtlasTest, DynamicSpriteOfASheetPartShowsTheWholeTexture) {
  auto sheet = Tex("Sheet", 64, 32);
  auto part = Engine::Sprite::Create(sheet, Rect(16, 8, 16, 16), {0.5f, 0.5f}, 32, 0, Engine::SpriteMeshType::Tight,
                                     {2, 2, 2, 2});
  auto& go = Engine::GameObject::Create("spr");
  go.SetActive(false);
  auto& renderer = go.AddComponent<Engine::SpriteRenderer>();
  renderer.SetSprite(part);
  auto& ds = go.AddComponent<DynamicSprite>();
  ds.atlasGroup = DynamicAtlasGroup::Size_256;
  go.SetActive(true);

  DynamicAtlas& atlas = DynamicAtlasMgr::S().GetDynamicAtlas(DynamicAtlasGroup::Size_256);
  ASSERT_TRUE(atlas.FindTexture("Sheet"));
  EXPECT_EQ(ds.sprite, part);
  EXPECT_EQ(ds.spriteName(), "Sheet");
  EXPECT_FLOAT_EQ(ds.po().x, 8.f / 64);  // the pivot in pixels over the texture size
  EXPECT_FLOAT_EQ(ds.po().y, 8.f / 32);
  ASSERT_TRUE(renderer.sprite());
  const Engine::Sprite& made = *renderer.sprite();
  EXPECT_EQ(ds.newSprite().get(), &made);
  EXPECT_EQ(made.name(), "new_Sheet");
  EXPECT_FLOAT_EQ(made.rect().width, 64);  // the whole texture
  EXPECT_FLOAT_EQ(made.rect().height, 32);
  EXPECT_TRUE(SameRect(made.rect(), atlas.FindTexture("Sheet")->rect));
  EXPECT_FLOAT_EQ(made.pivot().x, 8);
  EXPECT_FLOAT_EQ(made.pixelsPerUnit(), 32);
  EXPECT_EQ(made.meshType(), Engine::SpriteMeshType::Tight);
  EXPECT_EQ(made.extrude(), 1u);

  // A new sprite on the renderer is placed on request; a failed SetImage leaves it shown.
  auto other = Engine::Sprite::Create(Tex("Other", 10, 10), Rect(0, 0, 10, 10), {0.f, 0.f});
  renderer.SetSprite(other);
  ds.OnChangeSprite();
  EXPECT_EQ(renderer.sprite()->name(), "new_Other");
  auto shown = renderer.sprite();
  ds.SetImage("Missing");
  EXPECT_EQ(renderer.sprite(), shown);
  atlas.Clear();
}

TEST_F(DynamicAtlasTest, SceneDocumentsMakeTheComponentsWithTheirGroup) {
  RegisterDynamicAtlasComponents();
  Engine::Assets::SceneNode node;
  node.name = "doc";
  node.components = {{"Orbitex.DynamicSprite", R"({"atlasGroup":512})"},
                     {"Orbitex.DynamicImage", R"({"atlasGroup":300,"color":[1,0,0,0.5]})"}};
  Engine::GameObject& go = Engine::Assets::SceneDocument::Build(node, nullptr, {});
  ASSERT_TRUE(go.GetComponent<DynamicSprite>());
  EXPECT_EQ(go.GetComponent<DynamicSprite>()->atlasGroup, DynamicAtlasGroup::Size_512);
  auto* image = go.GetComponent<DynamicImage>();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->atlasGroup, DynamicAtlasGroup::Size_1024);
  EXPECT_FLOAT_EQ(image->color.a, 0.5f);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "atlasGroup of doc"), 1u);
}

// --- saving ---

TEST_F(DynamicAtlasTest, SaveTextureToFileWritesAPngTheDecoderReadsBack) {
  Lumeko::Tests::TempDir dir;
  DynamicSaveFolder::SetFolderForTesting(dir.Path());
  auto tex = Tex("saved", 9, 5, 3);
  DynamicImage::SaveTextureToFile(tex, "shot.png");
  auto back = Texture2D::FromPng("back", Lumeko::Tests::ReadFileText(dir.Path() / "shot.png"));
  EXPECT_EQ(back->width(), 9);
  EXPECT_EQ(back->rgba(), tex->rgba());
  EXPECT_EQ(CountLog(Engine::LogType::Log, "Texture saved to: " + (dir.Path() / "shot.png").string()), 1u);

  std::filesystem::create_directory(dir.Path() / "sub");
  DynamicSprite::SaveTextureToFile(tex, "sub/again.png");
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path() / "sub/again.png"));
}

TEST_F(DynamicAtlasTest, SaveTextureToFileFailsLoudlyAndLeavesNoFile) {
  Lumeko::Tests::TempDir dir;
  Lumeko::Tests::WriteFile(dir.Path() / "blocker", std::string_view("x"));
  Lumeko::Tests::WriteFile(dir.Path() / "kept.png", std::string_view("old"));
  auto tex = Tex("t", 4, 4);
  struct Case {
    const char* why;
    std::filesystem::path folder;  // empty: the streaming-assets folder
    std::string name;
    std::shared_ptr<Texture2D> texture;
    int error;
  };
  Engine::Application::SetDataPath((dir.Path() / "base.apk").string());
  const Case cases[] = {
      {"inside the package archive", {}, "a.png", tex, EROFS},
      {"climbs out of the folder", dir.Path(), "../out.png", tex, EINVAL},
      {"absolute name", dir.Path(), "/tmp/out.png", tex, EINVAL},
      {"a folder's name", dir.Path(), "sub/", tex, EINVAL},
      {"a file in place of a folder", dir.Path(), "blocker/a.png", tex, ENOTDIR},
      {"missing folder", dir.Path(), "none/a.png", tex, ENOENT},
      {"unwritable even as root", "/proc/self", "a.png", tex, 0},
      {"no texture", dir.Path(), "kept.png", nullptr, EINVAL},
  };
  for (const Case& c : cases) {
    DynamicSaveFolder::SetFolderForTesting(c.folder);
    try {
      DynamicImage::SaveTextureToFile(c.texture, c.name);
      ADD_FAILURE() << c.why << ": no error";
    } catch (const Engine::Files::FileError& e) {
      if (c.error) {
        EXPECT_EQ(e.ErrorNumber(), c.error) << c.why << ": " << e.what();
      }
    }
  }
  EXPECT_EQ(Lumeko::Tests::ReadFileText(dir.Path() / "kept.png"), "old");
  EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "out.png"));
  EXPECT_EQ(CountLog(Engine::LogType::Log, "Texture saved to:"), 0u);
}

}  // namespace
