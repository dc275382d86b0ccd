// Buttons, toggles and toggle groups under the scripted pointer: interaction tables (press, release,
// cancel by leaving, disabled), colour and sprite transitions, events in order, and listener faults.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Platform/Core/Time.h"
#include "Platform/UI/Widgets/Button.h"
#include "Platform/UI/Widgets/Toggle.h"
#include "Platform/UI/Widgets/ToggleGroup.h"
#include "tests/Platform/UI/Widgets/WidgetFixture.h"

namespace {

using namespace Engine;
using namespace Engine::UI;
using Sel = Selectable::SelectionState;

// Drives buttons, toggles and toggle groups with pointer steps, one frame each, and compares
// selection state, visuals and log counts. The two factories build a widget from `Box` rectangles
// and attach a listener that appends its name and the outcome to `events`, so one vector records
// the order across several widgets. That log grows until a test clears it, so tests with several
// phases clear it in between. The button table builds a new button for each row, while the toggle
// group table carries the toggles' state from one row to the next.
class Widgets : public Lumeko::Testing::WidgetFixture {
 protected:
  // `Box` adds an image by default, which gives the button both something to hit and its target
  // graphic. The logging listener is the first one added, so its entry comes before those of
  // listeners a test adds.
  Button& MakeButton(const std::string& name, Vector2 centre = {}) {
    auto& b = Box(name, centre, {100, 40}).gameObject()->AddComponent<Button>();
    // `name` is captured by value, because the listener lives on after this call returns.
    b.onClick.AddListener([this, name] { events.push_back(name + ":click"); });
    return b;
  }
  // The group is set before the listener is added, so a change made while joining would not reach
  // `events`.
  Toggle& MakeToggle(const std::string& name, Vector2 centre, ToggleGroup* group = nullptr) {
    RectTransform& rt = Box(name, centre, {40, 40});
    RectTransform& check = Box(name + " check", {}, {20, 20}, rt.gameObject());
    // The mark covers the middle 20 x 20 of the box, where the tests click. Out of raycasts, it
    // leaves the box's own image as the thing hit there.
    check.gameObject()->GetComponent<Image>()->raycastTarget = false;
    auto& t = rt.gameObject()->AddComponent<Toggle>();
    t.SetGraphic(check.gameObject()->GetComponent<Image>());
    t.SetGroup(group);
    t.onValueChanged.AddListener([this, name](bool on) { events.push_back(name + (on ? ":on" : ":off")); });
    return t;
  }
};

TEST_F(Widgets, ButtonInteractionTable) {
  // The button spans x 910 to 1010, so `on` is its middle at 960 and `off`, at 1260, is well clear
  // of it.
  const Vector2 on = C(), off = C(300, 0);
  struct Row {
    const char* what;
    bool interactable;
    std::vector<Step> steps;
    std::vector<std::string> events;
    Sel after;
  };
  // A click needs both press and release on the button. Leaving while held changes nothing yet;
  // where the release lands decides. 'p' also moves the pointer, so rows may start with it.
  const Row rows[] = {
      {"press and release on it clicks", true, {{'m', on}, {'p', on}, {'r', on}}, {"b:click"}, Sel::Highlighted},
      {"pressed state while held", true, {{'m', on}, {'p', on}}, {}, Sel::Pressed},
      {"held while dragged off stays pressed", true, {{'m', on}, {'p', on}, {'m', off}}, {}, Sel::Pressed},
      {"released off it cancels the click", true, {{'m', on}, {'p', on}, {'m', off}, {'r', off}}, {}, Sel::Normal},
      {"off and back on before release clicks", true, {{'p', on}, {'m', off}, {'m', on}, {'r', on}}, {"b:click"},
       Sel::Highlighted},
      {"pressed elsewhere, released on it", true, {{'p', off}, {'m', on}, {'r', on}}, {}, Sel::Highlighted},
      {"two clicks", true, {{'p', on}, {'r', on}, {'p', on}, {'r', on}}, {"b:click", "b:click"}, Sel::Highlighted},
      {"disabled: no click, disabled state", false, {{'p', on}, {'r', on}}, {}, Sel::Disabled},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Button& b = MakeButton("b");
    b.SetInteractable(row.interactable);
    Run(row.steps);
    // Compared before the clean-up step below, which moves the pointer away and so changes the
    // state.
    EXPECT_EQ(events, row.events);
    EXPECT_EQ(b.currentSelectionState(), row.after);
    // Leave nothing held or hovered for the next row.
    Run({{'r', {5, 5}}});
    // Destroyed at once, since the next row's button takes the same name and place.
    Object::DestroyImmediate(b.gameObject());
    events.clear();
  }
}

TEST_F(Widgets, ColourTintFadesOnTheUnscaledClock) {
  Button& b = MakeButton("b");
  Graphic* g = b.targetGraphic();
  ASSERT_NE(g, nullptr) << "the image on the button's object serves as target graphic";
  ColorBlock colors;
  colors.pressedColor = Color(0.7f, 0.7f, 0.7f, 1);
  colors.fadeDuration = 0.1f;
  b.SetColors(colors);
  // At scale 0 the scaled clock stands still, so progress of the fade can come only from unscaled
  // time.
  Time::SetTimeScale(0);
  Run({{'p', C()}});
  // Two frames of 1/60 s into a 0.1 s fade from white toward 0.7 grey: a third of the way.
  Frames(2);
  // 1 - 0.3 * (2/60) / 0.1 = 0.9. Counting the press's own frame too would give 0.85.
  EXPECT_NEAR(g->crossFadeColor().r, 0.9f, 1e-3);
  // Six frames in total make 0.1 s, the whole fade.
  Frames(4);
  EXPECT_NEAR(g->crossFadeColor().r, 0.7f, 1e-4);
  EXPECT_EQ(g->color, Color::white()) << "the graphic's own colour stays";
  colors.colorMultiplier = 1.5f;
  b.SetColors(colors);
  // 0.7 * 1.5 = 1.05: the product is not cut off at 1, and no frame runs before the check.
  EXPECT_NEAR(g->crossFadeColor().r, 1.05f, 1e-4) << "a new colour block shows at once";
  // The pointer still holds the button, yet the disabled colour wins over the pressed one.
  b.SetInteractable(false);
  Frames(6);
  EXPECT_NEAR(g->crossFadeColor().a, colors.disabledColor.a * 1.5f, 1e-4);
  Time::SetTimeScale(1);
}

TEST_F(Widgets, SpriteSwapShowsStateSpritesAndRestoresTheImagesOwn) {
  Button& b = MakeButton("b");
  auto* image = b.gameObject()->GetComponent<Image>();
  auto normal = std::make_shared<Sprite>("normal", 4), pressed = std::make_shared<Sprite>("pressed", 4),
       later = std::make_shared<Sprite>("later", 4);
  image->SetSprite(normal);
  SpriteState states;
  states.pressedSprite = pressed;
  b.SetSpriteState(states);
  b.SetTransition(Selectable::Transition::SpriteSwap);
  Run({{'p', C()}});
  EXPECT_EQ(image->sprite(), pressed);
  // Released off the button, so it ends in the normal state and not the highlighted one.
  Run({{'r', C(400, 0)}});
  EXPECT_EQ(image->sprite(), normal);
  // A sprite the script sets meanwhile becomes the normal one.
  image->SetSprite(later);
  // The press covers `later` with the pressed sprite; the release has to bring back `later`, not
  // the `normal` remembered from before.
  Run({{'p', C()}, {'r', C(400, 0)}});
  EXPECT_EQ(image->sprite(), later);
}

TEST_F(Widgets, MissingTargetGraphicWarnsOncePerObject) {
  GameObject& bare = *Box("bare", {}, {100, 40}, nullptr, false).gameObject();
  auto& b = bare.AddComponent<Button>();
  int clicks = 0;
  b.onClick.AddListener([&] { ++clicks; });
  // Only an invisible hit area: a child image under the button.
  Box("hit", {}, {100, 40}, &bare);
  // The presses land on the child image and reach the button on its parent. Two clicks pass
  // through several states, yet give one warning.
  Run({{'p', C()}, {'r', C()}, {'p', C()}, {'r', C()}});
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(CountLog(LogType::Warning, "\"bare\" has no target graphic"), 1u);
  Button& other = *&Box("other", {0, 200}, {100, 40}, nullptr, false).gameObject()->AddComponent<Button>();
  // Disabling changes the state without a pointer. The count goes to 2 because the warning is kept
  // per object.
  other.SetInteractable(false);
  EXPECT_EQ(CountLog(LogType::Warning, "has no target graphic"), 2u);
  // Destroyed with its image, a button has nothing to warn about.
  for (bool imageFirst : {true, false}) {
    Button& plain = MakeButton("plain", {0, -200});
    // With the image gone first, the button is briefly alive without a graphic, which must not
    // count as missing one.
    if (imageFirst) Object::DestroyImmediate(plain.gameObject()->GetComponent<Image>());
    Object::DestroyImmediate(plain.gameObject());
  }
  EXPECT_EQ(CountLog(LogType::Warning, "has no target graphic"), 2u);
}

TEST_F(Widgets, AThrowingListenerIsLoggedAndTheOthersRun) {
  Button& b = MakeButton("b");
  b.onClick.AddListener([] { throw std::runtime_error("listener broke"); });
  // Held in a variable because `RemoveListener` below needs the same delegate to find its
  // registrations.
  Delegate<void()> last = [this] { events.push_back("last"); };
  b.onClick.AddListener(last);
  b.onClick.AddListener(last);
  Run({{'p', C()}, {'r', C()}});
  // The throwing listener sits between "b:click" and the first "last", so the later entries show
  // that the call went on after it.
  EXPECT_EQ(events, (std::vector<std::string>{"b:click", "last", "last"}));
  EXPECT_EQ(CountLog(LogType::Exception, "listener broke"), 1u);
  events.clear();
  b.onClick.RemoveListener(last);  // every registration of it
  Run({{'p', C()}, {'r', C()}});
  EXPECT_EQ(events, (std::vector<std::string>{"b:click"}));
}

TEST_F(Widgets, ToggleClicksFlipAndShowTheCheckMark) {
  Toggle& t = MakeToggle("t", {});
  // Without a fade the mark's alpha changes at once and can be compared with exactly 0 and 1.
  t.toggleTransition = Toggle::ToggleTransition::None;
  EXPECT_EQ(t.graphic()->crossFadeColor().a, 0) << "off: the check mark is hidden";
  Run({{'p', C()}, {'r', C()}});
  EXPECT_TRUE(t.isOn());
  EXPECT_EQ(t.graphic()->crossFadeColor().a, 1);
  Run({{'p', C()}, {'m', C(300, 0)}, {'r', C(300, 0)}});
  EXPECT_TRUE(t.isOn()) << "released off it: no toggle";
  t.SetInteractable(false);
  Run({{'p', C()}, {'r', C()}});
  EXPECT_TRUE(t.isOn());
  t.SetIsOnWithoutNotify(false);
  // One entry for the whole test: the cancelled click, the disabled click and the silent set add
  // none.
  EXPECT_EQ(events, (std::vector<std::string>{"t:on"}));
}

TEST_F(Widgets, ToggleGroupKeepsOneOn) {
  GameObject& g = Engine::GameObject::Create("group");
  auto& group = g.AddComponent<ToggleGroup>();
  Toggle& a = MakeToggle("a", {-100, 0}, &group);
  Toggle& b = MakeToggle("b", {0, 0}, &group);
  Toggle& c = MakeToggle("c", {100, 0}, &group);
  // All three toggles start off; by the end of this frame the group has turned on the first.
  Frames(1);
  EXPECT_TRUE(a.isOn()) << "no switching off: the first toggle is turned on";
  EXPECT_EQ(group.GetFirstActiveToggle(), &a);
  events.clear();

  struct Row {
    const char* what;
    bool allowSwitchOff;
    Vector2 click;
    std::vector<std::string> events;
    std::vector<bool> on;  // a, b, c
  };
  // The rows build on each other, so their order matters: the toggle on goes from a to b, stays b,
  // then none, then c. Clicking b while it must stay on still reports "b:on" again.
  const Row rows[] = {
      {"another turns the one on off first", false, C(0, 0), {"a:off", "b:on"}, {false, true, false}},
      {"clicking the one on keeps it on", false, C(0, 0), {"b:on"}, {false, true, false}},
      {"with switching off it turns off", true, C(0, 0), {"b:off"}, {false, false, false}},
      {"then any one turns on alone", true, C(100, 0), {"c:on"}, {false, false, true}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    group.allowSwitchOff = row.allowSwitchOff;
    Run({{'p', row.click}, {'r', row.click}});
    EXPECT_EQ(events, row.events);
    EXPECT_EQ((std::vector<bool>{a.isOn(), b.isOn(), c.isOn()}), row.on);
    events.clear();
  }
  group.allowSwitchOff = false;
  // This turns c off although switching off is not allowed, and the check below shows the setting
  // itself is left as it was.
  group.SetAllTogglesOff();
  EXPECT_FALSE(group.AnyTogglesOn());
  EXPECT_EQ(events, (std::vector<std::string>{"c:off"}));
  EXPECT_FALSE(group.allowSwitchOff);
  // A destroyed member is skipped, and a toggle leaving the group is no longer turned off by it.
  a.SetIsOn(true);
  // a is destroyed while on, so the group has a dead member to pass over when b turns on.
  Object::DestroyImmediate(a.gameObject());
  c.SetGroup(nullptr);
  c.SetIsOn(true);
  // Within the group this would turn c off, but c has left.
  b.SetIsOn(true);
  EXPECT_TRUE(c.isOn());
  EXPECT_EQ(group.ActiveToggles(), (std::vector<Toggle*>{&b}));
}

}  // namespace
