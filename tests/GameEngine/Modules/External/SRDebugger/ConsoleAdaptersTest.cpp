// The console's input-module triggers and the touch adapters whose controls need no UI widget.
#include <gtest/gtest.h>

#include <string>

#include "GameEngine/Modules/External/SRDebugger/Runtime/InputModule/IMCanvas.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TEFlashGraphic.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TEVirtualVerticalLayoutGroup.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/UI/RectTransform.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace Lumeko::Testing {
namespace {

using namespace Engine;
using Engine::EventSystems::EventSystem;
using Engine::EventSystems::StandaloneInputModule;
using Modules::SRDebugger::IMCanvas;
using Modules::SRDebugger::IMInputMoudle;
using Modules::Touch::LumekoInputModule;

// Builds an event system and console triggers separately, so a test can choose which modules exist
// beforehand or leave the event system out altogether.
class ConsoleAdaptersTest : public EngineFixture {
 protected:
  // Adds no input module; each test adds the ones it wants to start from.
  GameObject& EventSystemObject() {
    GameObject& go = GameObject::Create("EventSystem");
    go.AddComponent<EventSystem>();
    return go;
  }
  // Counts the enabled components of type T by adding up their flags. Disabled ones are still in
  // GetComponents, so this number and the list size can differ.
  template <class T>
  static int Enabled(GameObject& go) {
    int n = 0;
    for (T* c : go.GetComponents<T>()) n += c->enabled();
    return n;
  }
  // A trigger on a canvas (the one trigger whose control is no widget), switching to `to`.
  IMCanvas& Trigger(IMInputMoudle to) {
    GameObject& go = GameObject::Create<RectTransform>("Console");
    go.AddComponent<Canvas>();
    auto& trigger = go.AddComponent<IMCanvas>();
    // Set before the caller runs its first frame, so the trigger already has its target by then.
    trigger.ImInputMoudle = to;
    return trigger;
  }
};

TEST_F(ConsoleAdaptersTest, TriggersLeaveExactlyOneModuleEnabled) {
  GameObject& es = EventSystemObject();
  es.AddComponent<StandaloneInputModule>();
  IMCanvas& toTouch = Trigger(IMInputMoudle::LumekoInputModule);
  Frames(1);
  toTouch.OnHandle();
  // The modules are counted after a further frame, once the switch has settled.
  Frames(1);
  EXPECT_EQ(es.GetComponents<StandaloneInputModule>().size(), 0u);
  ASSERT_EQ(es.GetComponents<LumekoInputModule>().size(), 1u);
  auto* touch = es.GetComponent<LumekoInputModule>();
  toTouch.OnHandle();  // again: nothing changes
  Frames(1);
  // The same pointer shows that the module was kept, not removed and added afresh, which a count
  // of one alone would not tell.
  EXPECT_EQ(es.GetComponent<LumekoInputModule>(), touch);
  EXPECT_EQ(Enabled<LumekoInputModule>(es), 1);

  // A second trigger for the opposite direction. The standalone module was removed above, so it
  // has to be added again here.
  IMCanvas& toPointer = Trigger(IMInputMoudle::StandaloneInputModule);
  Frames(1);
  toPointer.OnHandle();
  Frames(1);
  EXPECT_EQ(es.GetComponents<LumekoInputModule>().size(), 0u);
  EXPECT_EQ(Enabled<StandaloneInputModule>(es), 1);
}

TEST_F(ConsoleAdaptersTest, ADisabledTargetModuleIsEnabledNotAddedAgain) {
  GameObject& es = EventSystemObject();
  es.AddComponent<StandaloneInputModule>();
  auto& touch = es.AddComponent<LumekoInputModule>();
  // The target is present but off, so a lookup that considered only enabled modules would add a
  // second one.
  touch.SetEnabled(false);
  IMCanvas& trigger = Trigger(IMInputMoudle::LumekoInputModule);
  Frames(1);
  trigger.OnHandle();
  Frames(1);
  ASSERT_EQ(es.GetComponents<LumekoInputModule>().size(), 1u);
  EXPECT_TRUE(touch.enabled());
  EXPECT_EQ(es.GetComponents<StandaloneInputModule>().size(), 0u);
}

TEST_F(ConsoleAdaptersTest, TheCanvasTriggerSwitchesOnSceneChangesWhileEnabled) {
  GameObject& es = EventSystemObject();
  es.AddComponent<StandaloneInputModule>();
  // The event system and the trigger are both marked to survive scene loads, so they stay
  // available across the changes below.
  Object::DontDestroyOnLoad(&es);
  IMCanvas& trigger = Trigger(IMInputMoudle::LumekoInputModule);
  Object::DontDestroyOnLoad(trigger.gameObject());
  Frames(1);
  trigger.SetEnabled(false);
  // OnHandle is never called in this test; the change of active scene is what should set off the
  // switch.
  SceneManagement::SceneManager::SetActiveScene(SceneManagement::SceneManager::CreateScene("Next"));
  Frames(1);
  EXPECT_EQ(es.GetComponents<LumekoInputModule>().size(), 0u) << "a disabled trigger does nothing";
  trigger.SetEnabled(true);
  SceneManagement::SceneManager::SetActiveScene(SceneManagement::SceneManager::CreateScene("Third"));
  Frames(1);
  EXPECT_EQ(Enabled<LumekoInputModule>(es), 1);
  EXPECT_EQ(es.GetComponents<StandaloneInputModule>().size(), 0u);
}

TEST_F(ConsoleAdaptersTest, WithoutAnEventSystemTriggersDoNothing) {
  IMCanvas& trigger = Trigger(IMInputMoudle::LumekoInputModule);
  Frames(1);
  trigger.OnHandle();
  Frames(1);
  // Searches all objects, so a module created on some new object would be found as well.
  EXPECT_TRUE(Object::FindObjectsOfType<LumekoInputModule>().empty());
}

TEST_F(ConsoleAdaptersTest, ATouchOnTheVirtualListSelectsTheItemUnderIt) {
  GameObject& go = GameObject::Create<RectTransform>("List");
  go.AddComponent<UI::Image>();
  auto& list = go.AddComponent<DebugConsole::VirtualVerticalLayoutGroup>();
  list.SetItemHeight(40);
  for (int i = 0; i < 5; ++i) list.AddItem(Reflection::Value::From(std::string("item ") + std::to_string(i)));
  auto& adapter = go.AddComponent<Modules::SRDebugger::TEVirtualVerticalLayoutGroup>();
  // The pivot sits at y = 500, so a touch at y = 500 - below lies that many units down the list.
  go.transform()->SetPosition({100, 500, 0});
  Frames(1);
  ASSERT_TRUE(adapter.touchEvent);
  EXPECT_FALSE(adapter.touchEvent->isSleep);
  // The item index is the distance divided by the height 40, rounded down: 130 / 40 gives 3 and
  // 199 / 40 gives 4. 200 gives 5, one past the last of the five items, so nothing is selected.
  // The misses follow hits on purpose: they show that a miss clears the earlier selection.
  struct Case {
    float below;  // screen units under the list's pivot
    const char* selected;  // null: no item
  } cases[] = {{130, "item 3"}, {0, "item 0"}, {199, "item 4"}, {200, nullptr}, {10, "item 0"}, {500, nullptr}};
  for (const auto& c : cases) {
    adapter.touchEvent->OnTouchBegan({110, 500 - c.below}, 0);
    adapter.touchEvent->OnTouchEnded({110, 500 - c.below}, 0);
    if (c.selected) EXPECT_EQ(list.SelectedItem.As<std::string>(), c.selected) << c.below;
    else EXPECT_TRUE(list.SelectedItem.IsNull()) << c.below;
  }
  // Without selection the touch changes nothing; without an item height nothing is under it.
  list.SelectedItem = Reflection::Value::From(std::string("kept"));
  list.EnableSelection = false;
  // 50 units below the pivot would be item 1 if selection were on.
  adapter.touchEvent->OnTouchEnded({110, 450}, 0);
  EXPECT_EQ(list.SelectedItem.As<std::string>(), "kept");
  list.EnableSelection = true;
  list.SetItemHeight(0);
  adapter.touchEvent->OnTouchEnded({110, 450}, 0);
  // Here the touch does count and clears the selection, in contrast to the disabled case, which
  // leaves it alone.
  EXPECT_TRUE(list.SelectedItem.IsNull());
}

TEST_F(ConsoleAdaptersTest, TheFlashGraphicsAdapterPressesAndReleasesIt) {
  GameObject& go = GameObject::Create<RectTransform>("Flash");
  auto& image = go.AddComponent<UI::Image>();
  auto& flash = go.AddComponent<DebugConsole::FlashGraphic>();
  auto& adapter = go.AddComponent<Modules::SRDebugger::TEFlashGraphic>();
  Frames(1);
  ASSERT_TRUE(adapter.touchEvent);
  adapter.touchEvent->OnTouchBegan({0, 0}, 0);
  // The press colour is there at once, without a frame in between.
  EXPECT_EQ(image.color, flash.FlashColor);
  adapter.touchEvent->OnTouchEnded({0, 0}, 0);
  // The default colour is checked only after three frames of 0.1, so 0.3 in all, because the
  // release takes effect over time.
  Frames(3, 0.1);
  EXPECT_EQ(image.color, flash.DefaultColor);
}

// With no image the adapter leaves touchEvent null and adds no TouchEvent component, so code that
// uses an adapter has to allow for null.
TEST_F(ConsoleAdaptersTest, AnAdapterWithoutAnImageHasNoReceiver) {
  GameObject& go = GameObject::Create("Bare");
  go.AddComponent<DebugConsole::FlashGraphic>();
  auto& adapter = go.AddComponent<Modules::SRDebugger::TEFlashGraphic>();
  Frames(1);
  EXPECT_EQ(adapter.touchEvent, nullptr);
  EXPECT_EQ(go.GetComponent<Modules::Touch::TouchEvent>(), nullptr);
}

}  // namespace
}  // namespace Lumeko::Testing
