// Members scripts commonly use on selectables, buttons, toggles and groups, sliders, scrollbars, scroll
// views, input fields and the events they raise (`btn.onClick:AddListener(f)`).
#include "Platform/UI/Widgets/WidgetsBindings.h"

#include <mutex>
#include <string>

#include "Platform/Font/FontBindings.h"
#include "Platform/Font/Text.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/UI/RectMask2D.h"
#include "Platform/UI/UIBindings.h"
#include "Platform/UI/Widgets/Button.h"
#include "Platform/UI/Widgets/InputField.h"
#include "Platform/UI/Widgets/ScrollRect.h"
#include "Platform/UI/Widgets/Scrollbar.h"
#include "Platform/UI/Widgets/Slider.h"
#include "Platform/UI/Widgets/Toggle.h"
#include "Platform/UI/Widgets/ToggleGroup.h"

namespace Engine::UI {

namespace {

// The listener members every engine event has (`base` names E's argument types).
template <class E, class... A>
void BindEventOf(const char* name, const Events::EngineEvent<A...>* /*base*/) {
  // The pointer argument is never read; it exists so that the compiler can deduce A from the
  // event's base class. For Slider::SliderEvent, which derives from EngineEvent<float>, A is
  // float, and Invoke takes one number from the script. For EngineEvent<> the pack is empty and
  // Invoke takes nothing. The members are bound on E itself, without a Base call, so each event
  // class carries its own full set.
  Lua::Bind<E>(name)
      .Method("AddListener", [](E& e, typename E::Listener l) { e.AddListener(l); })
      .Method("RemoveListener", [](E& e, typename E::Listener l) { e.RemoveListener(l); })
      .Method("RemoveAllListeners", [](E& e) { e.RemoveAllListeners(); })
      .Method("GetListenerCount", [](const E& e) { return e.GetListenerCount(); })
      .Method("Invoke", [](const E& e, A... args) { e.Invoke(args...); });
}
template <class E>
void BindEvent(const char* name) {
  // A null pointer is enough, since only its type matters: the conversion from E to its
  // EngineEvent base selects A. An E that does not derive from one EngineEvent fails to compile
  // here.
  BindEventOf<E>(name, static_cast<const E*>(nullptr));
}

// What a script gets for a widget's event: an alias of its listeners, valid after the widget is gone.
template <class E>
std::shared_ptr<E> AliasOf(const E& e) {
  // The result is typed as E, not as its EngineEvent base, so it matches the class that BindEvent
  // registered for that widget's event. The event properties below have a getter and no setter:
  // scripts add or remove listeners on the alias and do not replace the event.
  return E::Alias(e);
}

}  // namespace

void RegisterWidgetsBindings() {
  // Calling this function again does nothing, and a concurrent caller waits until the first run
  // has finished. If the lambda throws, the flag stays unset and the next call starts again from
  // the top.
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    // These two run first, so that whatever they register is in place before the widget classes
    // are bound.
    RegisterUIBindings();
    RegisterFontBindings();
    // Each event class that a widget property returns needs its own binding, made from its own
    // type. A widget with a new event class needs a line here as well as the property that hands
    // out its alias.
    BindEvent<Events::EngineEvent<>>("Engine.Events.EngineEvent");
    BindEvent<Button::ButtonClickedEvent>("Engine.UI.Button.ButtonClickedEvent");
    BindEvent<Toggle::ToggleEvent>("Engine.UI.Toggle.ToggleEvent");
    BindEvent<Slider::SliderEvent>("Engine.UI.Slider.SliderEvent");
    BindEvent<Scrollbar::ScrollEvent>("Engine.UI.Scrollbar.ScrollEvent");
    BindEvent<ScrollRect::ScrollRectEvent>("Engine.UI.ScrollRect.ScrollRectEvent");
    BindEvent<InputField::OnChangeEvent>("Engine.UI.InputField.OnChangeEvent");
    BindEvent<InputField::SubmitEvent>("Engine.UI.InputField.SubmitEvent");

    // The fields come from the type's reflection registration, so they are not listed again here.
    // The empty constructor lets a script start from the C++ defaults, such as a fadeDuration of
    // 0.1, change what it needs and assign the whole block to `colors`, whose setter takes nothing
    // smaller.
    Bind<ColorBlock>("Engine.UI.ColorBlock").RegisteredFields().Constructor<>();
    Bind<Selectable::Transition>("Engine.UI.Selectable.Transition")
        .Value("None", Selectable::Transition::None)
        .Value("ColorTint", Selectable::Transition::ColorTint)
        .Value("SpriteSwap", Selectable::Transition::SpriteSwap);
    // The widgets bound below with Base<Selectable> build on these members, so a change here
    // reaches buttons, toggles, sliders, scrollbars and input fields. `image` has no setter
    // because it is only a view of the target graphic; a script changes it through
    // `targetGraphic`.
    Bind<Selectable>("Engine.UI.Selectable")
        .Base<ScriptBehaviour>()
        .Property("interactable", &Selectable::interactable, &Selectable::SetInteractable)
        .Property("transition", &Selectable::transition, &Selectable::SetTransition)
        .Property("colors", &Selectable::colors, &Selectable::SetColors)
        .Property("targetGraphic", &Selectable::targetGraphic, &Selectable::SetTargetGraphic)
        .Property("image", &Selectable::image)
        .Method("IsInteractable", &Selectable::IsInteractable)
        .Method("Select", &Selectable::Select)
        .Method("SetHighlightedSprite", [](Selectable& s, std::shared_ptr<Sprite> p) {
          // Works on a copy, because spriteState() gives a const reference and SetSpriteState
          // takes the whole set. Only one sprite is replaced and the other three are passed back
          // as they were. A null sprite stands for the image's own one.
          SpriteState st = s.spriteState();
          st.highlightedSprite = std::move(p);
          s.SetSpriteState(st);
        })
        .Method("SetPressedSprite", [](Selectable& s, std::shared_ptr<Sprite> p) {
          SpriteState st = s.spriteState();
          st.pressedSprite = std::move(p);
          s.SetSpriteState(st);
        })
        .Method("SetDisabledSprite", [](Selectable& s, std::shared_ptr<Sprite> p) {
          SpriteState st = s.spriteState();
          st.disabledSprite = std::move(p);
          s.SetSpriteState(st);
        });
    // The only addition to Selectable is the click event; the rest of a button's script members
    // come through the base.
    Bind<Button>("Engine.UI.Button")
        .Base<Selectable>()
        .Property("onClick", [](Button& b) { return AliasOf(b.onClick); });

    Bind<Toggle::ToggleTransition>("Engine.UI.Toggle.ToggleTransition")
        .Value("None", Toggle::ToggleTransition::None)
        .Value("Fade", Toggle::ToggleTransition::Fade);
    // `allowSwitchOff` is a plain field, so setting it to false turns nothing on by itself; the
    // rule takes hold at the next EnsureValidState or refused switch-off. The `true` after
    // SetAllTogglesOff repeats the C++ default argument, which a member pointer does not carry.
    // NotifyToggleOn uses a lambda for the same reason: the call inside it picks up the default,
    // so scripts always notify with events.
    Bind<ToggleGroup>("Engine.UI.ToggleGroup")
        .Base<ScriptBehaviour>()
        .Field("allowSwitchOff", &ToggleGroup::allowSwitchOff)
        .Method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn)
        .Method("ActiveToggles", &ToggleGroup::ActiveToggles)
        .Method("GetFirstActiveToggle", &ToggleGroup::GetFirstActiveToggle)
        .Method("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff, true)
        .Method("NotifyToggleOn", [](ToggleGroup& g, Toggle& t) { g.NotifyToggleOn(t); })
        .Method("RegisterToggle", &ToggleGroup::RegisterToggle)
        .Method("UnregisterToggle", &ToggleGroup::UnregisterToggle)
        .Method("EnsureValidState", &ToggleGroup::EnsureValidState);
    // Assigning `isOn` raises the event when the state changes, while SetIsOnWithoutNotify stays
    // silent, also for the group members it turns off, because Set passes its flag on to the
    // group. `toggleTransition` is a plain field that is read at the next change, so writing it
    // starts no fade.
    Bind<Toggle>("Engine.UI.Toggle")
        .Base<Selectable>()
        .Property("isOn", &Toggle::isOn, &Toggle::SetIsOn)
        .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify)
        .Property("group", &Toggle::group, &Toggle::SetGroup)
        .Property("graphic", &Toggle::graphic, &Toggle::SetGraphic)
        .Field("toggleTransition", &Toggle::toggleTransition)
        .Property("onValueChanged", [](Toggle& t) { return AliasOf(t.onValueChanged); });

    Bind<Slider::Direction>("Engine.UI.Slider.Direction")
        .Value("LeftToRight", Slider::Direction::LeftToRight)
        .Value("RightToLeft", Slider::Direction::RightToLeft)
        .Value("BottomToTop", Slider::Direction::BottomToTop)
        .Value("TopToBottom", Slider::Direction::TopToBottom);
    // The order of assignments matters to scripts, because each setter clamps at once. With the
    // default range 0 to 1, setting `value` to 5 stores 1, and raising `maxValue` to 10 afterwards
    // leaves it at 1; setting `maxValue` first keeps the 5. Changing a bound or `wholeNumbers` can
    // also raise onValueChanged when it moves the value.
    Bind<Slider>("Engine.UI.Slider")
        .Base<Selectable>()
        .Property("minValue", &Slider::minValue, &Slider::SetMinValue)
        .Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue)
        .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers)
        .Property("value", &Slider::value, &Slider::SetValue)
        .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify)
        .Property("normalizedValue", &Slider::normalizedValue, &Slider::SetNormalizedValue)
        .Property("direction", &Slider::direction, &Slider::SetDirection)
        .Property("fillRect", &Slider::fillRect, &Slider::SetFillRect)
        .Property("handleRect", &Slider::handleRect, &Slider::SetHandleRect)
        .Property("onValueChanged", [](Slider& s) { return AliasOf(s.onValueChanged); });

    // A separate enum from Slider::Direction despite the equal names, so it needs its own binding.
    Bind<Scrollbar::Direction>("Engine.UI.Scrollbar.Direction")
        .Value("LeftToRight", Scrollbar::Direction::LeftToRight)
        .Value("RightToLeft", Scrollbar::Direction::RightToLeft)
        .Value("BottomToTop", Scrollbar::Direction::BottomToTop)
        .Value("TopToBottom", Scrollbar::Direction::TopToBottom);
    Bind<Scrollbar>("Engine.UI.Scrollbar")
        .Base<Selectable>()
        .Property("value", &Scrollbar::value, &Scrollbar::SetValue)
        .Method("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify)
        .Property("size", &Scrollbar::size, &Scrollbar::SetSize)
        .Property("numberOfSteps", &Scrollbar::numberOfSteps, &Scrollbar::SetNumberOfSteps)
        .Property("direction", &Scrollbar::direction, &Scrollbar::SetDirection)
        .Property("handleRect", &Scrollbar::handleRect, &Scrollbar::SetHandleRect)
        .Property("onValueChanged", [](Scrollbar& s) { return AliasOf(s.onValueChanged); });

    // Adds no members of its own, only the type and its base. The base is Behaviour here, not
    // ScriptBehaviour as for the widgets.
    Bind<RectMask2D>("Engine.UI.RectMask2D").Base<Behaviour>();
    Bind<ScrollRect::MovementType>("Engine.UI.ScrollRect.MovementType")
        .Value("Unrestricted", ScrollRect::MovementType::Unrestricted)
        .Value("Elastic", ScrollRect::MovementType::Elastic)
        .Value("Clamped", ScrollRect::MovementType::Clamped);
    // Derives from ScriptBehaviour, not Selectable, so `interactable`, `colors` and the like do
    // not come with it. Members bound with Field are written straight into the object; those bound
    // with Property pass through a setter, so moving one from Property to Field would bypass that
    // code.
    Bind<ScrollRect>("Engine.UI.ScrollRect")
        .Base<ScriptBehaviour>()
        .Property("content", &ScrollRect::content, &ScrollRect::SetContent)
        .Property("viewport", &ScrollRect::viewport, &ScrollRect::SetViewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .Property("horizontalScrollbar", &ScrollRect::horizontalScrollbar, &ScrollRect::SetHorizontalScrollbar)
        .Property("verticalScrollbar", &ScrollRect::verticalScrollbar, &ScrollRect::SetVerticalScrollbar)
        .Property("velocity", &ScrollRect::velocity, &ScrollRect::SetVelocity)
        .Property("normalizedPosition", &ScrollRect::normalizedPosition, &ScrollRect::SetNormalizedPosition)
        .Property("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
                  &ScrollRect::SetHorizontalNormalizedPosition)
        .Property("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
                  &ScrollRect::SetVerticalNormalizedPosition)
        .Method("StopMovement", &ScrollRect::StopMovement)
        .Property("onValueChanged", [](ScrollRect& s) { return AliasOf(s.onValueChanged); });

    using F = InputField;
    Bind<F::ContentType>("Engine.UI.InputField.ContentType")
        .Value("Standard", F::ContentType::Standard)
        .Value("IntegerNumber", F::ContentType::IntegerNumber)
        .Value("DecimalNumber", F::ContentType::DecimalNumber)
        .Value("Alphanumeric", F::ContentType::Alphanumeric)
        .Value("Name", F::ContentType::Name)
        .Value("EmailAddress", F::ContentType::EmailAddress)
        .Value("Password", F::ContentType::Password);
    Bind<F::LineType>("Engine.UI.InputField.LineType")
        .Value("SingleLine", F::LineType::SingleLine)
        .Value("MultiLineSubmit", F::LineType::MultiLineSubmit)
        .Value("MultiLineNewline", F::LineType::MultiLineNewline);
    // Scripts meet these values only when reading, since `characterValidation` is bound below
    // without a setter.
    Bind<F::CharacterValidation>("Engine.UI.InputField.CharacterValidation")
        .Value("None", F::CharacterValidation::None)
        .Value("Integer", F::CharacterValidation::Integer)
        .Value("Decimal", F::CharacterValidation::Decimal)
        .Value("Alphanumeric", F::CharacterValidation::Alphanumeric)
        .Value("Name", F::CharacterValidation::Name)
        .Value("EmailAddress", F::CharacterValidation::EmailAddress);
    // `asteriskChar` is a single character in C++ but a string for scripts, so both directions
    // convert: reading gives a string of length one, and writing takes the first char, so "#x"
    // gives '#'. An empty string has no first char and falls back to '*'. Focus is likewise
    // asymmetric: `isFocused` can only be read, and a script changes it with ActivateInputField
    // and DeactivateInputField.
    Bind<F>("Engine.UI.InputField")
        .Base<Selectable>()
        .Property("text", &F::text, &F::SetText)
        .Method("SetTextWithoutNotify", &F::SetTextWithoutNotify)
        .Property("characterLimit", &F::characterLimit, &F::SetCharacterLimit)
        .Property("contentType", &F::contentType, &F::SetContentType)
        .Property("lineType", &F::lineType, &F::SetLineType)
        .Property("characterValidation", &F::characterValidation)
        .Property("multiLine", &F::multiLine)
        .Property("textComponent", &F::textComponent, &F::SetTextComponent)
        .Property("placeholder", &F::placeholder, &F::SetPlaceholder)
        .Field("readOnly", &F::readOnly)
        .Field("onFocusSelectAll", &F::onFocusSelectAll)
        .Property("asteriskChar", [](const F& f) { return std::string(1, static_cast<char>(f.asteriskChar)); },
                  [](F& f, const std::string& s) { f.asteriskChar = s.empty() ? U'*' : static_cast<char32_t>(s[0]); })
        .Field("caretBlinkRate", &F::caretBlinkRate)
        .Field("caretWidth", &F::caretWidth)
        .Field("caretColor", &F::caretColor)
        .Field("selectionColor", &F::selectionColor)
        .Property("isFocused", &F::isFocused)
        .Property("wasCanceled", &F::wasCanceled)
        .Property("caretPosition", &F::caretPosition, &F::SetCaretPosition)
        .Property("selectionAnchorPosition", &F::selectionAnchorPosition, &F::SetSelectionAnchorPosition)
        .Property("selectionFocusPosition", &F::selectionFocusPosition, &F::SetSelectionFocusPosition)
        .Method("ActivateInputField", &F::ActivateInputField)
        .Method("DeactivateInputField", &F::DeactivateInputField)
        .Method("MoveTextStart", &F::MoveTextStart)
        .Method("MoveTextEnd", &F::MoveTextEnd)
        .Property("onValueChanged", [](F& f) { return AliasOf(f.onValueChanged); })
        .Property("onEndEdit", [](F& f) { return AliasOf(f.onEndEdit); });
  });
}

}  // namespace Engine::UI
