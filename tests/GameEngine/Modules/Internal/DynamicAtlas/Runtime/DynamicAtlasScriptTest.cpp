// The atlas as scripts reach it: the manager, an atlas's placements and counts, a component's picture
// and saving, whose failures reach the script as errors.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlas.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasMgr.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicImage.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicSaveFolder.h"
#include "Platform/Assets/BuiltinResources.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Render/ImageConversion.h"
#include "tests/Support/Surface/SurfaceFixture.h"

namespace {

using Engine::Assets::Texture2D;

std::shared_ptr<Texture2D> Named(const std::string& name, int w, int h) {
  auto t = std::make_shared<Texture2D>(w, h);
  t->SetName(name);
  return t;
}

class DynamicAtlasScriptTest : public Lumeko::Testing::SurfaceFixture {
 protected:
  void SetUp() override {
    SurfaceFixture::SetUp();
    SetGlobal("A", Load("dynamic_atlas")[0]);
  }
  void TearDown() override {
    Orbitex::DynamicAtlasMgr::S().GetDynamicAtlas(Orbitex::DynamicAtlasGroup::Size_256).Clear();
    Engine::Assets::BuiltinResources::SetFileReader(nullptr);
    Orbitex::DynamicSaveFolder::SetFolderForTesting({});
    SurfaceFixture::TearDown();
  }
  std::string Call(const std::string& expr) { return Eval(expr).As<std::string>(); }
};

TEST_F(DynamicAtlasScriptTest, ScriptsPlaceCountAndRemoveTextures) {
  SetGlobal("tex", Named("script-tex", 30, 20));
  SetGlobal("huge", Named("huge", 300, 20));
  std::string answers = Call("A.place(tex, 2)");
  auto& atlas = Orbitex::DynamicAtlasMgr::S().GetDynamicAtlas(Orbitex::DynamicAtlasGroup::Size_256);
  ASSERT_TRUE(atlas.FindTexture("script-tex"));
  // The process's atlas: where it lands depends on what earlier tests placed.
  Engine::Rect r = atlas.FindTexture("script-tex")->rect;
  std::string one =
      "256,256:" + std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + ",30,20";
  EXPECT_EQ(answers, one + ";" + one);
  EXPECT_EQ(atlas.FindTexture("script-tex")->referenceCount, 2);
  env->DoString("A.remove('script-tex')");
  EXPECT_EQ(atlas.FindTexture("script-tex")->referenceCount, 1);
  env->DoString("A.remove('script-tex', true)");
  EXPECT_FALSE(atlas.FindTexture("script-tex"));
  EXPECT_EQ(Call("A.place(huge, 1)"), "nil:0,0,0,0");
  EXPECT_EQ(CountLog(Engine::LogType::Error, "Texture is too big"), 1u);
}

TEST_F(DynamicAtlasScriptTest, ScriptsChangeAPictureByResourceName) {
  auto star = Named("Star", 6, 6);
  std::string png = Engine::Render::EncodePng(6, 6, star->rgba());
  Engine::Assets::BuiltinResources::SetFileReader([png](const std::string& p) -> std::optional<std::string> {
    if (p == "Kv2App/Resources/Star.png") return png;
    return std::nullopt;
  });
  auto& go = Engine::GameObject::Create("img");
  auto& image = go.AddComponent<Orbitex::DynamicImage>();
  image.atlasGroup = Orbitex::DynamicAtlasGroup::Size_256;
  SetGlobal("image", &image);
  Call("A.show(image, 'Star')");
  ASSERT_TRUE(image.sprite());
  EXPECT_EQ(image.spriteName(), "Star");
  auto shown = image.sprite();
  Call("A.show(image, 'Missing')");
  EXPECT_EQ(image.sprite(), shown);
  EXPECT_EQ(Eval("image.atlasGroup == CS.Orbitex.DynamicAtlasGroup.Size_256").As<bool>(), true);
}

TEST_F(DynamicAtlasScriptTest, SavingInsideThePackageIsAScriptError) {
  Lumeko::Tests::TempDir dir;
  Engine::Application::SetDataPath((dir.Path() / "base.apk").string());
  SetGlobal("tex", Named("t", 2, 2));
  std::string err = Call("A.save(tex, 'x.png')");
  EXPECT_NE(err.find("package archive"), std::string::npos) << err;
  Orbitex::DynamicSaveFolder::SetFolderForTesting(dir.Path());
  EXPECT_EQ(Call("A.save(tex, 'x.png')"), "ok");
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path() / "x.png"));
  EXPECT_NE(Call("A.save(tex, '../y.png')").find("inside the folder"), std::string::npos);
}

}  // namespace
