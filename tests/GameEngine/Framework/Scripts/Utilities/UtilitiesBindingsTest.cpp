// The script utilities as scripts reach them (tests/fixtures/lua/surface/utilities.lua).
#include <gtest/gtest.h>

#include <string>

#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"
#include "tests/Support/Surface/SurfaceFixture.h"

namespace {

using namespace Engine;

class UtilitiesBindings : public Lumeko::Testing::SurfaceFixture {
 protected:
  void SetUp() override {
    // The base class goes first, because Load and SetGlobal come from it and work on the script
    // state.
    SurfaceFixture::SetUp();
    // The first result of the script becomes the global U, through which the tests below call its
    // functions.
    SetGlobal("U", Load("utilities")[0]);
  }
};

TEST_F(UtilitiesBindings, FilesFromScripts) {
  Lumeko::Tests::TempDir dir{"utilities-bindings"};
  SetGlobal("root", dir.Str());
  // The script joins all its results into one text, so a single comparison checks their values,
  // their order and where nil stands.
  EXPECT_EQ(Eval("U.files(root)").As<std::string>(), "true,true,3,一二,nil,1:.bin,1,nil,true");
  EXPECT_FALSE(std::filesystem::exists(dir / "a"));
  // The exception for a missing folder must reach the script as an error and not as a nil result.
  EXPECT_NE(ErrorOf("U.missingFolder(root .. '/none')"), "(no error)");
}

TEST_F(UtilitiesBindings, PointerObjectComesAsASecondResult) {
  // Without an event system the call still returns both results, with nil for the object.
  EXPECT_EQ(Eval("U.pointer()").As<std::string>(), "false:nil");
  GameObject::Create("EventSystem").AddComponent<EventSystems::EventSystem>();
  GameObject& canvas = GameObject::Create<RectTransform>("Canvas");
  canvas.AddComponent<Canvas>();
  canvas.AddComponent<EventSystems::GraphicRaycaster>();
  GameObject& image = GameObject::Create<RectTransform>("Image");
  image.transform()->SetParent(canvas.transform(), false);
  image.AddComponent<UI::Image>();
  Input::InstallStep();
  Input::SetTouchSupported(false);
  Input::SetMousePosition({960, 540, 0});
  // The pointer state is only updated while frames run.
  Frames(2);
  EXPECT_EQ(Eval("U.pointer()").As<std::string>(), "true:Image");
}

TEST_F(UtilitiesBindings, TimeStampsByFullName) {
  EXPECT_EQ(Eval("U.stamps()").As<std::string>(), "0:1970");
  // A bad stamp text raises a script error that carries the reason, which is searched for as a
  // part of the message.
  EXPECT_NE(ErrorOf("U.badStamp()").find("no unsigned 32-bit time stamp"), std::string::npos)
      << ErrorOf("U.badStamp()");
}

}  // namespace
