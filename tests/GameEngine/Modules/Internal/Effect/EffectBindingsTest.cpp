// The mesh sprite, the drawing and the ripple as scripts reach them (tests/fixtures/lua/surface/effect.lua).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameEngine/Modules/Internal/Effect/DrawTexture.h"
#include "GameEngine/Modules/Internal/Effect/EffectRipple.h"
#include "GameEngine/Modules/Internal/Effect/MeshSprite.h"
#include "Platform/Assets/Sprite.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/RenderTexture.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Render/Renderer.h"
#include "tests/Support/Surface/SurfaceFixture.h"

namespace {

using namespace Engine;

// Each test builds a component in C++, hands it to the script as a global and checks the string
// that a function of E returns. An expected value therefore covers both the binding and the
// component behind it.
class EffectBindings : public Lumeko::Testing::SurfaceFixture {
 protected:
  void SetUp() override {
    SurfaceFixture::SetUp();
    Screen::SetResolution(64, 64);
    ASSERT_TRUE(Render::Renderer::Start());
    SetGlobal("E", Load("effect")[0]);
  }
  void TearDown() override {
    // Takes down in the reverse order of SetUp: the renderer stops and the pooled targets go while
    // the base fixture is still up.
    Render::Renderer::Stop();
    RenderTexture::ClearPool();
    SurfaceFixture::TearDown();
  }
  static std::shared_ptr<Assets::Texture2D> Texture(int w, int h) { return std::make_shared<Assets::Texture2D>(w, h); }
};

TEST_F(EffectBindings, MeshSpriteFromScripts) {
  Lumeko::Modules::MeshSpriteFields f;
  f.texture = Texture(200, 100);
  SetGlobal("ms", &GameObject::Create("Mesh").AddComponent<Lumeko::Modules::MeshSprite>(f));
  EXPECT_EQ(Eval("E.mesh(ms)").As<std::string>(), "6/12/3,0.00,3/2,true");
}

TEST_F(EffectBindings, DrawingFromScripts) {
  // At 100 pixels per world unit, 0.32 units make a target 32 pixels wide, which is the first part
  // of the expected string.
  auto& d = GameObject::Create("Drawing").AddComponent<Lumeko::Modules::Effect::DrawTexture>(
      Lumeko::Modules::Effect::DrawTextureFields{{0.32f, 0.32f}, {0.5f, 0.5f}});
  GameObject& stamp = GameObject::Create("Stamp");
  stamp.AddComponent<SpriteRenderer>().SetSprite(std::make_shared<Sprite>("s", Texture(8, 8)));
  SetGlobal("d", &d);
  SetGlobal("stamp", &stamp);
  EXPECT_EQ(Eval("E.drawing(d, stamp)").As<std::string>(), "32,nil,0.32");
}

TEST_F(EffectBindings, RippleFromScripts) {
  GameObject& cam = GameObject::Create("Main Camera");
  cam.SetTag("MainCamera");
  // This is half the view height, so 0.64 units span 64 pixels and one pixel is 0.01 units.
  cam.AddComponent<Camera>().orthographicSize = 0.32f;
  cam.transform()->SetPosition({0, 0, -10});
  Lumeko::Modules::Effect::EffectRippleFields f;
  f.texture = Texture(64, 64);
  auto& r = GameObject::Create("Water").AddComponent<Lumeko::Modules::Effect::EffectRipple>(f);
  SetGlobal("r", &r);
  EXPECT_EQ(Eval("E.ripple(r)").As<std::string>(), "1.0,16.0");
  EXPECT_EQ(r.dampingFactor(), 0.f);
  // A 64-pixel texture at grid size 16 has 64 / 16 = 4 cells across and so 5 columns; a grid size
  // of 8 would give 9.
  EXPECT_EQ(r.col, 5);  // the new grid size took effect at SetTexture
}

}  // namespace
