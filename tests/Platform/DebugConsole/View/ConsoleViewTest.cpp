// The console on screen, headless: drawn only with options, a scripted click runs a button's action and
// flips a toggle, a rewritten title changes the pixels, Chinese titles get their glyphs.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Platform/Core/Screen.h"
#include "Platform/DebugConsole/OptionsRegistry.h"
#include "Platform/DebugConsole/View/ConsoleView.h"
#include "Platform/Input/Input.h"
#include "Platform/Render/Renderer.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;
using Engine::DebugConsole::ConsoleView;
using Engine::DebugConsole::OptionDefinition;
using Engine::DebugConsole::OptionsRegistry;

namespace {

constexpr int kW = 480, kH = 320;

class ConsoleViewTest : public Lumeko::Testing::EngineFixture {
 protected:
  // The registry and the input state outlast a single test, so both are emptied here as well as in
  // TearDown. The ASSERT keeps the test body from running when the renderer does not start.
  void SetUp() override {
    EngineFixture::SetUp();
    OptionsRegistry::Instance().Clear();
    Input::Reset();
    Input::InstallStep();
    Screen::SetResolution(kW, kH);
    ASSERT_TRUE(Render::Renderer::Start());
    view = &ConsoleView::Install();
  }
  // Takes things down in the reverse of SetUp, so the view goes while the renderer is still
  // running.
  void TearDown() override {
    ConsoleView::Uninstall();
    Render::Renderer::Stop();
    OptionsRegistry::Instance().Clear();
    Input::Reset();
    EngineFixture::TearDown();
  }
  // Returns four bytes per pixel. The rectangle's fractions are cut off, not rounded. The check is
  // an EXPECT because gtest's ASSERT macros need a function that returns void.
  static std::vector<std::uint8_t> Pixels(const Rect& r) {
    std::vector<std::uint8_t> px;
    EXPECT_TRUE(Render::Renderer::ReadScreen(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                                             static_cast<int>(r.height), px));
    return px;
  }
  // A press and release at the middle of the control titled `title`, as the pointer reports them.
  void Click(const std::string& title) {
    auto r = view->ControlRect(title);
    // A failed ASSERT leaves only Click; the calling test goes on.
    ASSERT_TRUE(r) << title;
    // ControlRect counts y from the top and Input from the bottom, hence the subtraction: a
    // control at y 40 with height 20 is hit at 320 - 50 = 270.
    Input::SetMousePosition({r->x + r->width / 2, kH - (r->y + r->height / 2), 0});
    // Move, press and release each get a frame of their own, so the view meets them as separate
    // states.
    Frames(1);
    Input::SetMouseButton(0, true);
    Frames(1);
    Input::SetMouseButton(0, false);
    Frames(1);
  }
  ConsoleView* view = nullptr;
};

TEST_F(ConsoleViewTest, NothingIsDrawnWithoutOptions) {
  Frames(2);
  EXPECT_FALSE(view->Shown());
  std::vector<std::uint8_t> px = Pixels(Rect(0, 0, kW, kH));
  // Sums red, green and blue only; the fourth byte, alpha, may hold anything.
  for (std::size_t i = 0; i < px.size(); i += 4) ASSERT_EQ(px[i] + px[i + 1] + px[i + 2], 0) << "pixel " << i / 4;
}

TEST_F(ConsoleViewTest, AScriptedClickRunsTheButtonsActionAfterTheFrame) {
  int presses = 0;
  auto& console = OptionsRegistry::Instance();
  // The callbacks hold references to locals of this test, so they may run only while its body
  // does.
  console.AddOption(OptionDefinition::FromMethod("Press me", [&] { ++presses; }, "Tools"));
  bool flag = false;
  console.AddOption(OptionDefinition::Toggle("Flag", [&] { return flag; }, [&](bool v) { flag = v; }, "Tools"));
  // A control has a rectangle to click only after a frame has drawn it.
  Frames(1);
  ASSERT_TRUE(view->Shown());
  Click("Press me");
  EXPECT_EQ(presses, 1);
  Click("Flag");
  EXPECT_TRUE(flag);
  EXPECT_EQ(presses, 1);
  // Holding the button elsewhere and releasing over it is no click.
  auto r = *view->ControlRect("Press me");
  // The press starts 150 pixels right of the button's edge at the same height, then the pointer
  // moves onto the button while still held.
  Input::SetMousePosition({r.x + r.width + 150, kH - (r.y + r.height / 2), 0});
  Input::SetMouseButton(0, true);
  Frames(1);
  Input::SetMousePosition({r.x + r.width / 2, kH - (r.y + r.height / 2), 0});
  Frames(1);
  Input::SetMouseButton(0, false);
  Frames(1);
  EXPECT_EQ(presses, 1);
}

// Titles and categories are the scripts' texts: empty ones, format marks and id marks still draw.
TEST_F(ConsoleViewTest, OddTitlesDraw) {
  int presses = 0;
  auto& console = OptionsRegistry::Instance();
  // The two "Same" entries must coexist as separate controls, and "100%d %s" must be drawn as
  // text, since there are no arguments for it to format.
  for (const char* title : {"", "100%d %s", "a##b", "###", "Same", "Same"})
    console.AddOption(OptionDefinition::FromMethod(title, [&] { ++presses; }, ""));
  console.AddOption(OptionDefinition::FromMethod("Other", [&] { ++presses; }, "##"));
  Frames(2);
  EXPECT_TRUE(view->Shown());
  EXPECT_TRUE(view->ControlRect("Other"));
  // All the options share one counter, so exactly 1 also shows that no neighbour was pressed.
  Click("100%d %s");
  EXPECT_EQ(presses, 1);
}

TEST_F(ConsoleViewTest, AFingerPressesButtonsToo) {
  int presses = 0;
  OptionsRegistry::Instance().AddOption(OptionDefinition::FromMethod("Tap me", [&] { ++presses; }));
  Frames(1);
  auto r = view->ControlRect("Tap me");
  ASSERT_TRUE(r);
  Vector2 at{r->x + r->width / 2, kH - (r->y + r->height / 2)};
  // Finger positions count y from the bottom like the mouse. The id is not 0, so the press must
  // not depend on a particular finger number.
  Input::FingerDown(3, at);
  Frames(1);
  Input::FingerUp(3, at);
  Frames(2);
  EXPECT_EQ(presses, 1);
}

TEST_F(ConsoleViewTest, ARewrittenTitleChangesTheRenderedPixels) {
  auto option = OptionDefinition::FromMethod("模块下载 0%", [] {}, "子包管理");
  OptionsRegistry::Instance().AddOption(option);
  Frames(1);
  EXPECT_TRUE(view->HasFontFile());
  auto r = view->ControlRect("模块下载 0%");
  ASSERT_TRUE(r);
  auto before = Pixels(*r);
  // The title changes through the definition already added; nothing is registered again. The old
  // rectangle stays in use below so that the same screen area is compared.
  option->Control()->SetTitle("模块解压 0%");
  Frames(1);
  ASSERT_TRUE(view->ControlRect("模块解压 0%"));
  // With missing-glyph marks both titles would draw alike.
  EXPECT_NE(Pixels(*r), before);
  // Going back to the first title must restore the pixels exactly, which shows that the title made
  // the difference and not some other change between frames.
  option->Control()->SetTitle("模块下载 0%");
  Frames(1);
  EXPECT_EQ(Pixels(*r), before);
}

TEST_F(ConsoleViewTest, WithoutTheFontFileTitlesStillDrawAndTheLackIsLoggedOnce) {
  // SetUp has already installed a view with default options. It is replaced here, and the member
  // is pointed at the new one because Click works through it.
  ConsoleView::Uninstall();
  ConsoleView::Options options;
  options.fontPath = "/nonexistent/font.ttc";
  view = &ConsoleView::Install(options);
  int presses = 0;
  OptionsRegistry::Instance().AddOption(OptionDefinition::FromMethod("ASCII", [&] { ++presses; }));
  Frames(1);
  // Added after a frame has been drawn, this title gives the view a second occasion to miss the
  // font, yet the warning count must stay at one.
  OptionsRegistry::Instance().AddOption(OptionDefinition::FromMethod("列表刷新", [] {}));
  Frames(2);
  EXPECT_FALSE(view->HasFontFile());
  EXPECT_EQ(CountLog(LogType::Warning, "no font file"), 1u);
  Click("ASCII");
  EXPECT_EQ(presses, 1);
}

}  // namespace
