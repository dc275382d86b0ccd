// Scene-document factories of the UI widgets.
#include "GameEngine/Framework/Scripts/App/EngineWidgetComponents.h"

#include <functional>
#include <optional>
#include <string>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Scripts/App/DocumentValues.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Font/Text.h"
#include "Platform/Log/Debug.h"
#include "Platform/UI/RectMask2D.h"
#include "Platform/UI/Widgets/Button.h"
#include "Platform/UI/Widgets/InputField.h"
#include "Platform/UI/Widgets/ScrollRect.h"
#include "Platform/UI/Widgets/Scrollbar.h"
#include "Platform/UI/Widgets/Slider.h"
#include "Platform/UI/Widgets/Toggle.h"
#include "Platform/UI/Widgets/ToggleGroup.h"

namespace Lumeko::Framework::App {

namespace {

using Engine::Assets::ComponentData;
using Engine::Assets::SceneDocument;
namespace UI = Engine::UI;

// An absent entry is silent because every widget value is optional; only an entry of the wrong
// kind is logged. Both return empty, and callers then skip their setter.
std::optional<double> Number(const LKJsonObject& o, const char* name) {
  const LKJsonObject* v = o.Find(name);
  if (!v) return std::nullopt;
  auto n = DocumentNumber(v);
  if (!n) Engine::Debug::LogWarning(std::string("Document: widget value \"") + name + "\" is no number; ignored");
  return n;
}

// Same contract as Number: empty for absent, empty plus a warning for the wrong kind.
std::optional<bool> Flag(const LKJsonObject& o, const char* name) {
  const LKJsonObject* v = o.Find(name);
  if (!v) return std::nullopt;
  auto b = v->BoolValue();
  if (!b) Engine::Debug::LogWarning(std::string("Document: widget value \"") + name + "\" is no boolean; ignored");
  return b;
}

// An enum value within 0..last.
template <class E>
std::optional<E> Enum(const LKJsonObject& o, const char* name, int last) {
  auto n = Number(o, name);
  if (!n) return std::nullopt;
  // The range tests come first, so a huge number is refused before it is cast to int. With last =
  // 2, a 2 passes, 3 is out of range, and 1.5 fails because its cast gives 1.
  if (*n < 0 || *n > last || *n != static_cast<int>(*n)) {
    Engine::Debug::LogWarning(std::string("Document: widget value \"") + name + "\" is out of range; ignored");
    return std::nullopt;
  }
  return static_cast<E>(static_cast<int>(*n));
}

// Runs `use` with the component T on the node `name` refers to, once the document is built.
template <class T, class W>
void Ref(const LKJsonObject& o, const char* name, W& widget, std::function<void(W&, T*)> use) {
  // Only a dictionary with a string "ref" counts as a reference; for any other shape no callback
  // is registered and the widget keeps its link.
  const LKJsonObject* v = o.Find(name);
  const LKJsonObject* ref = v && v->IsDictionary() ? v->Find("ref") : nullptr;
  if (!ref || !ref->StringPtr()) return;
  // The callback runs after this function has returned, so it holds a handle that can report the
  // widget gone, and its own copy of the field name, rather than the reference and pointer passed
  // in.
  Engine::Handle<W> self(&widget);
  std::string field = name;
  SceneDocument::WhenBuilt(*ref->StringPtr(), [self, use, field](Engine::GameObject* go) {
    W* w = self.Get();
    if (!w || !go) return;
    T* target = nullptr;
    // A transform type is taken from the node's own transform, where the cast gives null if it is
    // a plain Transform; other types are looked up among the node's components.
    if constexpr (std::is_base_of_v<Engine::Transform, T>) target = dynamic_cast<T*>(go->transform());
    else target = go->GetComponent<T>();
    if (!target) Engine::Debug::LogWarning("Document: the node for \"" + field + "\" has no such component");
    // Also runs when the component was not found, so the setter then receives null after the
    // warning. A missing node or widget has already returned above.
    use(*w, target);
  });
}

// Shared by the button, toggle, slider, scrollbar and input field readers, which call it before
// reading their own values.
void ReadSelectable(const LKJsonObject& o, UI::Selectable& s) {
  if (auto b = Flag(o, "interactable")) s.SetInteractable(*b);
  if (auto t = Enum<UI::Selectable::Transition>(o, "transition", 2)) s.SetTransition(*t);
  if (const LKJsonObject* c = o.Find("colors"); c && c->IsDictionary()) {
    // Starts from the widget's current block and writes it back once, so a document that gives
    // only pressedColor keeps the other colours, the multiplier and the fade time.
    UI::ColorBlock block = s.colors();
    if (auto v = DocumentColor(c->Find("normalColor"))) block.normalColor = *v;
    if (auto v = DocumentColor(c->Find("highlightedColor"))) block.highlightedColor = *v;
    if (auto v = DocumentColor(c->Find("pressedColor"))) block.pressedColor = *v;
    if (auto v = DocumentColor(c->Find("selectedColor"))) block.selectedColor = *v;
    if (auto v = DocumentColor(c->Find("disabledColor"))) block.disabledColor = *v;
    if (auto v = Number(*c, "colorMultiplier")) block.colorMultiplier = static_cast<float>(*v);
    if (auto v = Number(*c, "fadeDuration")) block.fadeDuration = static_cast<float>(*v);
    s.SetColors(block);
  }
  // The template arguments are spelled out because a lambda can't be deduced as a std::function;
  // naming both types lets it convert.
  Ref<Engine::Graphic, UI::Selectable>(o, "targetGraphic", s, [](UI::Selectable& w, Engine::Graphic* g) { w.SetTargetGraphic(g); });
}

// Registers a factory that adds T and reads it from its JSON object (a text that is no object: defaults).
template <class T>
void Factory(const char* type, void (*read)(const LKJsonObject&, T&)) {
  // The type string is captured as a bare pointer, so it must outlive the factory. Register passes
  // string literals, which last for the whole run.
  SceneDocument::RegisterComponentFactory(type, [read, type](Engine::GameObject& owner, const ComponentData& data) {
    T& c = owner.AddComponent<T>();
    auto o = LKJson::DeserializeSafeMode(data.json);
    if (!o || !o->IsDictionary()) {
      Engine::Debug::LogWarning(std::string("Document: ") + type + " is not a JSON object; defaults kept");
      return;
    }
    read(*o, c);
  });
}

// A button has no document values beyond those of a selectable.
void ReadButton(const LKJsonObject& o, UI::Button& b) { ReadSelectable(o, b); }

// The on state is stored while the document is being read, but the graphic and group arrive later
// through Ref, so isOn is set before this reader's group link is made.
void ReadToggle(const LKJsonObject& o, UI::Toggle& t) {
  ReadSelectable(o, t);
  if (auto v = Enum<UI::Toggle::ToggleTransition>(o, "toggleTransition", 1)) t.toggleTransition = *v;
  if (auto v = Flag(o, "isOn")) t.SetIsOnWithoutNotify(*v);
  Ref<Engine::Graphic, UI::Toggle>(o, "graphic", t, [](UI::Toggle& w, Engine::Graphic* g) { w.SetGraphic(g); });
  Ref<UI::ToggleGroup, UI::Toggle>(o, "group", t, [](UI::Toggle& w, UI::ToggleGroup* g) { w.SetGroup(g); });
}

void ReadToggleGroup(const LKJsonObject& o, UI::ToggleGroup& g) {
  if (auto v = Flag(o, "allowSwitchOff")) g.allowSwitchOff = *v;
}

// Limits and the whole-number flag go in before the value. For minValue 10, maxValue 20 and value
// 15, the slider already has its 10 to 20 range when 15 is set. The fill and handle rectangles are
// linked only once the document is built.
void ReadSlider(const LKJsonObject& o, UI::Slider& s) {
  ReadSelectable(o, s);
  if (auto v = Number(o, "minValue")) s.SetMinValue(static_cast<float>(*v));
  if (auto v = Number(o, "maxValue")) s.SetMaxValue(static_cast<float>(*v));
  if (auto v = Flag(o, "wholeNumbers")) s.SetWholeNumbers(*v);
  if (auto v = Number(o, "value")) s.SetValueWithoutNotify(static_cast<float>(*v));
  if (auto v = Enum<UI::Slider::Direction>(o, "direction", 3)) s.SetDirection(*v);
  Ref<Engine::RectTransform, UI::Slider>(o, "fillRect", s, [](UI::Slider& w, Engine::RectTransform* r) { w.SetFillRect(r); });
  Ref<Engine::RectTransform, UI::Slider>(o, "handleRect", s, [](UI::Slider& w, Engine::RectTransform* r) { w.SetHandleRect(r); });
}

void ReadScrollbar(const LKJsonObject& o, UI::Scrollbar& s) {
  ReadSelectable(o, s);
  if (auto v = Number(o, "size")) s.SetSize(static_cast<float>(*v));
  // The cast drops a fraction, so 3.7 becomes 3. Size and step count are both set before the
  // value.
  if (auto v = Number(o, "numberOfSteps")) s.SetNumberOfSteps(static_cast<int>(*v));
  if (auto v = Number(o, "value")) s.SetValueWithoutNotify(static_cast<float>(*v));
  if (auto v = Enum<UI::Scrollbar::Direction>(o, "direction", 3)) s.SetDirection(*v);
  Ref<Engine::RectTransform, UI::Scrollbar>(o, "handleRect", s, [](UI::Scrollbar& w, Engine::RectTransform* r) { w.SetHandleRect(r); });
}

// A scroll rect is not read as a selectable. Its content, viewport and scrollbars usually sit on
// other nodes, which may come later in the document, so they are linked through Ref instead of
// being looked up here.
void ReadScrollRect(const LKJsonObject& o, UI::ScrollRect& s) {
  if (auto v = Flag(o, "horizontal")) s.horizontal = *v;
  if (auto v = Flag(o, "vertical")) s.vertical = *v;
  if (auto v = Enum<UI::ScrollRect::MovementType>(o, "movementType", 2)) s.movementType = *v;
  if (auto v = Number(o, "elasticity")) s.elasticity = static_cast<float>(*v);
  if (auto v = Flag(o, "inertia")) s.inertia = *v;
  if (auto v = Number(o, "decelerationRate")) s.decelerationRate = static_cast<float>(*v);
  if (auto v = Number(o, "scrollSensitivity")) s.scrollSensitivity = static_cast<float>(*v);
  using R = Engine::RectTransform;
  Ref<R, UI::ScrollRect>(o, "content", s, [](UI::ScrollRect& w, R* r) { w.SetContent(r); });
  Ref<R, UI::ScrollRect>(o, "viewport", s, [](UI::ScrollRect& w, R* r) { w.SetViewport(r); });
  Ref<UI::Scrollbar, UI::ScrollRect>(o, "horizontalScrollbar", s, [](UI::ScrollRect& w, UI::Scrollbar* b) { w.SetHorizontalScrollbar(b); });
  Ref<UI::Scrollbar, UI::ScrollRect>(o, "verticalScrollbar", s, [](UI::ScrollRect& w, UI::Scrollbar* b) { w.SetVerticalScrollbar(b); });
}

void ReadInputField(const LKJsonObject& o, UI::InputField& f) {
  using F = UI::InputField;
  ReadSelectable(o, f);
  if (auto v = Number(o, "characterLimit")) f.SetCharacterLimit(static_cast<int>(*v));
  // Enum can't be used because the accepted numbers have a gap: 0 and 2 to 7 pass, 1 is refused
  // with a warning. The fraction is dropped before the test, so 2.9 is taken as 2.
  if (auto n = Number(o, "contentType")) {
    int t = static_cast<int>(*n);
    if (t == 0 || (t >= 2 && t <= 7)) f.SetContentType(static_cast<F::ContentType>(t));
    else Engine::Debug::LogWarning("Document: widget value \"contentType\" is out of range; ignored");
  }
  if (auto v = Enum<F::LineType>(o, "lineType", 2)) f.SetLineType(*v);
  if (auto v = Flag(o, "readOnly")) f.readOnly = *v;
  // Comes after the character limit, content type and line type, so the field already has those
  // rules when its text arrives. An entry that is not a string sets an empty text.
  if (const LKJsonObject* t = o.Find("text")) f.SetTextWithoutNotify(t->AsString().value_or(""));
  Ref<Engine::UI::Text, F>(o, "textComponent", f, [](F& w, Engine::UI::Text* t) { w.SetTextComponent(t); });
  Ref<Engine::Graphic, F>(o, "placeholder", f, [](F& w, Engine::Graphic* g) { w.SetPlaceholder(g); });
}

// The mask has no document values, but Factory needs a reader to call; the component is still
// added.
void ReadNothing(const LKJsonObject&, Engine::RectMask2D&) {}

}  // namespace

// Each line ties a document type string to a widget class and its reader. The template argument
// must match the reader's second parameter, or the line does not compile.
void EngineWidgetComponents::Register() {
  Factory<UI::Button>("Engine.UI.Button", &ReadButton);
  Factory<UI::Toggle>("Engine.UI.Toggle", &ReadToggle);
  Factory<UI::ToggleGroup>("Engine.UI.ToggleGroup", &ReadToggleGroup);
  Factory<UI::Slider>("Engine.UI.Slider", &ReadSlider);
  Factory<UI::Scrollbar>("Engine.UI.Scrollbar", &ReadScrollbar);
  Factory<UI::ScrollRect>("Engine.UI.ScrollRect", &ReadScrollRect);
  Factory<UI::InputField>("Engine.UI.InputField", &ReadInputField);
  Factory<Engine::RectMask2D>("Engine.UI.RectMask2D", &ReadNothing);
}

}  // namespace Lumeko::Framework::App
