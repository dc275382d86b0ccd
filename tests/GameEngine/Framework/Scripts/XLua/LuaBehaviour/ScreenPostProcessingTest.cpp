// A script table post-processing what its camera drew, through the real renderer and Lua.
#include <gtest/gtest.h>

#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/ScreenPostProcessingEffects.h"
#include "GameEngine/Framework/Scripts/XLua/XLuaBindings.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Lua/LuaEnv.h"
#include "Platform/Lua/LuaTable.h"
#include "Platform/Render/RenderBindings.h"
#include "Platform/Render/Renderer.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;
using Lumeko::Framework::XLuas::ScreenPostProcessingEffects;

namespace {

// Reads the source back, writes every pixel's complement and draws that into the destination.
constexpr const char* kInvert = R"(
local effect = { calls = 0 }
function effect.onRenderImage(self, source, destination)
  self.calls = self.calls + 1
  local w, h = source.width, source.height
  CS.Engine.RenderTexture.active = source
  local picture = CS.Engine.Texture2D(w, h)
  picture:ReadPixels(CS.Engine.Rect(0, 0, w, h), 0, 0)
  for y = 0, h - 1 do
    for x = 0, w - 1 do
      local c = picture:GetPixel(x, y)
      picture:SetPixel(x, y, CS.Engine.Color(1 - c.r, 1 - c.g, 1 - c.b, 1))
    end
  end
  picture:Apply()
  CS.Engine.Graphics.Blit(picture, destination)
end
return effect
)";

// Fixture that starts the renderer on an 8 by 4 screen with one tagged main camera and owns the
// Lua state the test scripts run in. With nothing else in the scene, each screen pixel shows the
// camera's background colour unless a script effect changes it.
class ScreenPostProcessingTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Render::RegisterRenderBindings();
    Lumeko::Framework::XLuas::RegisterXLuaBindings();
    Screen::SetResolution(8, 4);
    ASSERT_TRUE(Render::Renderer::Start());
    env = std::make_unique<Lua::LuaEnv>();
    GameObject& go = GameObject::Create("Main Camera");
    go.SetTag("MainCamera");
    camera = &go.AddComponent<Camera>();
    // The three channels differ from each other, so a swapped or dropped channel shows up in the
    // pixel checks.
    camera->backgroundColor = Color(0.2f, 0.4f, 0.6f, 1);
    go.transform()->SetPosition({0, 0, -10});
  }
  // The Lua state is released last, so anything torn down by the base fixture that still holds a
  // script table finds the state alive.
  void TearDown() override {
    Render::Renderer::Stop();
    EngineFixture::TearDown();
    env.reset();
  }
  // Reads a one by one rectangle back from the renderer and returns its four bytes in red, green,
  // blue, alpha order.
  std::array<int, 4> ScreenAt(int x, int y) {
    std::vector<std::uint8_t> px;
    EXPECT_TRUE(Render::Renderer::ReadScreen(x, y, 1, 1, px));
    return {px[0], px[1], px[2], px[3]};
  }
  std::unique_ptr<Lua::LuaEnv> env;
  Camera* camera = nullptr;
};

TEST_F(ScreenPostProcessingTest, AScriptInvertsWhatTheCameraDrew) {
  Frames(1);
  // The background colour in bytes, before any effect exists: 0.2, 0.4 and 0.6 times 255 give 51,
  // 102 and 153.
  EXPECT_EQ(ScreenAt(3, 2), (std::array<int, 4>{51, 102, 153, 255}));
  auto table = env->DoString(kInvert).at(0).As<Lua::LuaTable>();
  auto& effect = camera->gameObject()->AddComponent<ScreenPostProcessingEffects>();
  effect.Init(table);
  Frames(1);
  // One rendered frame with one camera calls the script function once.
  EXPECT_EQ(table.Get<int>("calls"), 1);
  EXPECT_EQ(CountLog(LogType::Error) + CountLog(LogType::Exception), 0u);
  // Each colour channel is 255 minus the earlier byte: 204, 153, 102. Opposite corners are read to
  // show that the blit covers the whole screen.
  EXPECT_EQ(ScreenAt(0, 0), (std::array<int, 4>{204, 153, 102, 255}));
  EXPECT_EQ(ScreenAt(7, 3), (std::array<int, 4>{204, 153, 102, 255}));
  // Gone with its component: the camera's own picture shows again.
  Object::DestroyImmediate(&effect);
  Frames(1);
  // The table itself is still held by the test, so an unchanged counter shows that the frame no
  // longer calls into it.
  EXPECT_EQ(table.Get<int>("calls"), 1);
  EXPECT_EQ(ScreenAt(3, 2), (std::array<int, 4>{51, 102, 153, 255}));
}

// The key exists but holds a string, so looking only for a non-nil value would not be enough. The
// expected pixel is the unmodified background.
TEST_F(ScreenPostProcessingTest, ATableWithoutTheFunctionLeavesThePictureAlone) {
  auto table = env->DoString("return { onRenderImage = 'not a function' }").at(0).As<Lua::LuaTable>();
  camera->gameObject()->AddComponent<ScreenPostProcessingEffects>().Init(table);
  Frames(1);
  EXPECT_EQ(ScreenAt(3, 2), (std::array<int, 4>{51, 102, 153, 255}));
}

}  // namespace
