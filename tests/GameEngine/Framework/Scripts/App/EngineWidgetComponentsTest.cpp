// Widgets read from a scene document: values, references to other nodes resolved before the objects
// wake, out-of-range and wrongly typed values ignored with a warning, and the built screen answering the
// scripted pointer.
#include <gtest/gtest.h>

#include "GameEngine/Framework/Scripts/App/EngineKitComponents.h"
#include "GameEngine/Framework/Scripts/App/EngineSceneComponents.h"
#include "GameEngine/Framework/Scripts/App/EngineWidgetComponents.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/CatalogReader.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Font/Text.h"
#include "Platform/Input/Input.h"
#include "Platform/Input/ScriptedPointer.h"
#include "Platform/UI/RectMask2D.h"
#include "Platform/UI/Widgets/Button.h"
#include "Platform/UI/Widgets/InputField.h"
#include "Platform/UI/Widgets/ScrollRect.h"
#include "Platform/UI/Widgets/Slider.h"
#include "Platform/UI/Widgets/Toggle.h"
#include "Platform/UI/Widgets/ToggleGroup.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace {

using namespace Engine;
using namespace Engine::UI;

// Loads one screen of widgets from JSON and checks it in two ways: by the values and references
// the built components hold, and by how they react to a scripted pointer. Good settings are mixed
// with a few unusable ones, and the warning counts in the first test depend on exactly that mix.
// WidgetDocument loads the screen anew for each test, and Of fetches a component by object name.
// The pointer positions in the second test follow from the anchored positions here, so a moved
// widget needs both changed.
constexpr const char* kScreen = R"({"name":"Widgets","objects":[
 {"name":"EventSystem","components":[{"type":"Engine.EventSystems.EventSystem"}]},
 {"name":"Canvas","rectTransform":{},"components":[{"type":"Engine.Canvas"},{"type":"Engine.UI.GraphicRaycaster"}],
  "children":[
   {"name":"Play","id":"play","rectTransform":{"sizeDelta":[100,40],"anchoredPosition":[0,200]},
    "components":[{"type":"Engine.UI.Image"},
                  {"type":"Engine.UI.Button","transition":7,"interactable":"yes","targetGraphic":{"ref":"play"},
                   "colors":{"pressedColor":[1,0,0,1],"fadeDuration":0}}]},
   {"name":"Group","id":"group","components":[{"type":"Engine.UI.ToggleGroup","allowSwitchOff":false}]},
   {"name":"Red","rectTransform":{"sizeDelta":[40,40],"anchoredPosition":[-60,0]},
    "components":[{"type":"Engine.UI.Image"},{"type":"Engine.UI.Toggle","group":{"ref":"group"},"isOn":true}]},
   {"name":"Blue","rectTransform":{"sizeDelta":[40,40],"anchoredPosition":[60,0]},
    "components":[{"type":"Engine.UI.Image"},{"type":"Engine.UI.Toggle","group":{"ref":"group"},"isOn":true}]},
   {"name":"Volume","rectTransform":{"sizeDelta":[200,20],"anchoredPosition":[0,100]},
    "components":[{"type":"Engine.UI.Image"},
                  {"type":"Engine.UI.Slider","minValue":0,"maxValue":10,"wholeNumbers":true,"value":4,
                   "direction":1,"fillRect":{"ref":"fill"},"handleRect":{"ref":"nowhere"}}],
    "children":[{"name":"Fill","id":"fill","rectTransform":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},
                 "components":[{"type":"Engine.UI.Image"}]}]},
   {"name":"List","rectTransform":{"sizeDelta":[200,100],"anchoredPosition":[0,-300]},
    "components":[{"type":"Engine.UI.Image"},
                  {"type":"Engine.UI.ScrollRect","content":{"ref":"content"},"viewport":{"ref":"view"},
                   "horizontal":false,"movementType":2,"scrollSensitivity":5}],
    "children":[{"name":"View","id":"view","rectTransform":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},
                 "children":[{"name":"Content","id":"content","rectTransform":{"sizeDelta":[200,400]}}]}]},
   {"name":"Age","rectTransform":{"sizeDelta":[200,40],"anchoredPosition":[0,-100]},
    "components":[{"type":"Engine.UI.Image"},
                  {"type":"Engine.UI.InputField","contentType":1,"characterLimit":2,"text":"12345",
                   "textComponent":{"ref":"label"}}],
    "children":[{"name":"Label","id":"label","rectTransform":{},"components":[{"type":"Engine.UI.Text"}]}]},
   {"name":"Broken","rectTransform":{},"components":[{"type":"Engine.UI.Slider","maxValue":[1]}]}
  ]}]})";

class WidgetDocument : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // Input state is static, so it is cleared here and again in TearDown, lest a press carry over
    // into the next test.
    Input::Reset();
    Lumeko::Modules::Addressable::CatalogReader::Install();
    // All three families must be registered before the scene is loaded, since the document refers
    // to components by type name alone.
    Lumeko::Framework::App::EngineSceneComponents::Register();
    Lumeko::Framework::App::EngineKitComponents::Register();
    Lumeko::Framework::App::EngineWidgetComponents::Register();
    auto doc = Lumeko::Modules::Addressable::CatalogReader::ReadDocument(kScreen);
    SceneManagement::SceneManager::RegisterScene(
        "Widgets", [doc](SceneManagement::Scene& scene) { Assets::SceneDocument::BuildAll(doc.roots, scene); });
    SceneManagement::SceneManager::LoadScene("Widgets");
    Frames(1);
  }
  void TearDown() override {
    Input::Reset();
    EngineFixture::TearDown();
  }
  template <class T>
  static T* Of(const std::string& name) {
    GameObject* go = GameObject::Find(name);
    return go ? go->GetComponent<T>() : nullptr;
  }
};

TEST_F(WidgetDocument, ValuesAndReferencesAreRead) {
  auto* play = Of<Button>("Play");
  ASSERT_NE(play, nullptr);
  // The button keeps ColorTint when the number is refused, and the press test relies on that for
  // its tint.
  EXPECT_EQ(play->transition(), Selectable::Transition::ColorTint) << "transition 7 ignored";
  EXPECT_TRUE(play->interactable()) << "a text is no boolean";
  // A reference names a node id, here the button's own node, and is turned into the component the
  // property needs, an Image in this case.
  EXPECT_EQ(play->targetGraphic(), GameObject::Find("Play")->GetComponent<Image>());
  EXPECT_EQ(play->colors().pressedColor, Color(1, 0, 0, 1));

  auto* red = Of<Toggle>("Red");
  auto* blue = Of<Toggle>("Blue");
  ASSERT_TRUE(red && blue);
  EXPECT_EQ(red->group(), Of<ToggleGroup>("Group"));
  // The document turns both on, yet the group allows neither two nor none. Which of them stays on
  // is left open.
  EXPECT_TRUE(red->isOn() != blue->isOn()) << "the group keeps one of the two on";

  auto* volume = Of<Slider>("Volume");
  ASSERT_NE(volume, nullptr);
  EXPECT_FLOAT_EQ(volume->value(), 4);
  EXPECT_EQ(volume->direction(), Slider::Direction::RightToLeft);
  EXPECT_EQ(volume->fillRect(), GameObject::Find("Fill")->transform());
  EXPECT_EQ(volume->handleRect(), nullptr);
  // Value 4 of 0 to 10 is a share of 0.4. Filling from the right covers the last 0.4 of the width,
  // so the left anchor sits at 1 - 0.4 = 0.6.
  EXPECT_FLOAT_EQ(volume->fillRect()->anchorMin().x, 0.6f);

  auto* list = Of<ScrollRect>("List");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->movementType, ScrollRect::MovementType::Clamped);
  // The View node lists no components in the document, so the mask can only come from its use as
  // the viewport.
  EXPECT_NE(GameObject::Find("View")->GetComponent<RectMask2D>(), nullptr) << "the viewport clips";

  auto* age = Of<InputField>("Age");
  ASSERT_NE(age, nullptr);
  EXPECT_EQ(age->contentType(), InputField::ContentType::Standard) << "content type 1 is none of ours";
  // The limit of 2 cuts "12345" down to "12", and the referenced label must show the cut text too.
  EXPECT_EQ(age->text(), "12");
  EXPECT_EQ(age->textComponent()->text(), "12");

  EXPECT_NE(Of<Slider>("Broken"), nullptr) << "a bad value leaves the widget with its defaults";
  // These two are the button's transition 7 and the input field's content type 1. Another
  // out-of-range number in the document would change the count.
  EXPECT_EQ(CountLog(LogType::Warning, "out of range; ignored"), 2u);
  EXPECT_EQ(CountLog(LogType::Warning, "is no boolean"), 1u);
  EXPECT_EQ(CountLog(LogType::Warning, "\"maxValue\" is no number"), 1u);
}

TEST_F(WidgetDocument, TheBuiltScreenAnswersThePointer) {
  int clicks = 0;
  Of<Button>("Play")->onClick.AddListener([&] { ++clicks; });
  // With the middle of the screen at 960, 540, the button's offset of 0, 200 puts its center at
  // 960, 740.
  ScriptedPointer::MoveTo({960, 740});
  ScriptedPointer::Press();
  // The press needs a frame of its own before the release, or the pressed color could not be seen.
  Frames(1);
  // The document sets fadeDuration to 0, so the full pressed color is there after a single frame.
  EXPECT_EQ(GameObject::Find("Play")->GetComponent<Image>()->crossFadeColor(), Color(1, 0, 0, 1));
  ScriptedPointer::Release();
  Frames(1);
  EXPECT_EQ(clicks, 1);
  // Blue lies 60 to the right of the middle. The result is the same whichever toggle was on after
  // loading: a click turns Blue on, or leaves it on because the group forbids switching off.
  ScriptedPointer::Click({1020, 540}, [this] { Frames(1); });
  EXPECT_TRUE(Of<Toggle>("Blue")->isOn());
  EXPECT_FALSE(Of<Toggle>("Red")->isOn());
}

}  // namespace
