// Slider values, their fill and handle, and pointer drags along the direction.
#include "Platform/UI/Widgets/Slider.h"

#include <algorithm>
#include <cmath>

#include "Platform/Core/CopyMap.h"
#include "Platform/Core/GameObject.h"
#include "Platform/UI/Layout/RectTransformUtility.h"
#include "Platform/UI/Widgets/PointerGeometry.h"

namespace Engine::UI {

namespace {
// Keeps a number within a range and mirrors it in the anchors of the fill and handle rectangles.
// New values from setters or the pointer go through Set, which clamps, redraws with UpdateVisuals
// and then tells the listeners. Pointer input runs the other way: UpdateDrag turns the position
// within ClickRect into a share from 0 to 1 and passes it to SetNormalizedValue. OnPointerDown
// must come before OnDrag, since it sets the offset_ that each drag step subtracts.
RectTransform* ParentRect(RectTransform* r) {
  return r && r->parent() ? dynamic_cast<RectTransform*>(r->parent()) : nullptr;
}
float AxisOf(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void SetComponent(Vector2& v, int axis, float x) { (axis == 0 ? v.x : v.y) = x; }
}  // namespace

void Slider::SetFillRect(RectTransform* r) {
  fillRect_ = r;
  UpdateVisuals();
}
void Slider::SetHandleRect(RectTransform* r) {
  handleRect_ = r;
  UpdateVisuals();
}
void Slider::SetDirection(Direction d) {
  direction_ = d;
  UpdateVisuals();
}
void Slider::SetMinValue(float v) {
  if (!std::isfinite(v)) return;
  minValue_ = v;
  // With value 3, a new minimum of 5 moves the value to 5 and raises the event. The redraw below
  // is still needed: Set returns early when the value stays, though its share of the range has
  // changed.
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
  if (!std::isfinite(v)) return;
  maxValue_ = v;
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetWholeNumbers(bool v) {
  wholeNumbers_ = v;
  Set(value_, true);
  UpdateVisuals();
}

float Slider::ClampValue(float v) const {
  // The bounds may be given in reverse, while std::clamp requires lo <= hi. NaN must be replaced
  // before the clamp, which would let it through.
  float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers_) v = std::nearbyint(v);  // halves to even, as the engine rounds
  return v;
}

float Slider::value() const { return wholeNumbers_ ? std::nearbyint(value_) : value_; }

float Slider::normalizedValue() const {
  // Avoids dividing by an empty range. Reversed bounds work: min 10, max 0 and value 3 give -7 /
  // -10 = 0.7.
  if (std::fabs(maxValue_ - minValue_) < 1e-6f) return 0;
  return std::clamp((value() - minValue_) / (maxValue_ - minValue_), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float v) {
  if (std::isnan(v)) return;
  v = std::clamp(v, 0.f, 1.f);
  SetValue(minValue_ + (maxValue_ - minValue_) * v);
}

void Slider::Set(float input, bool sendCallback) {
  float v = ClampValue(input);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (sendCallback) onValueChanged.Invoke(v);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  if (!fillRect_.Get() && !handleRect_.Get()) WarnMissing("fill or handle rectangle");
  Set(value_, false);
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  int a = axis();
  float at = reverse() ? 1 - n : n;
  if (RectTransform* fill = fillRect_.Get()) {
    Vector2 lo{0, 0}, hi{1, 1};
    // At n = 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed; the other axis stays fully
    // stretched.
    if (reverse()) SetComponent(lo, a, at);
    else SetComponent(hi, a, at);
    fill->SetAnchorMin(lo);
    fill->SetAnchorMax(hi);
  }
  if (RectTransform* handle = handleRect_.Get()) {
    Vector2 lo{0, 0}, hi{1, 1};
    SetComponent(lo, a, at);
    SetComponent(hi, a, at);
    handle->SetAnchorMin(lo);
    handle->SetAnchorMax(hi);
  }
}

RectTransform* Slider::ClickRect() const {
  if (RectTransform* c = ParentRect(handleRect_.Get())) return c;
  return ParentRect(fillRect_.Get());
}

bool Slider::MayDrag(const EventSystems::PointerEventData& data) const {
  return IsActive() && IsInteractable() && data.button == EventSystems::InputButton::Left;
}

void Slider::UpdateDrag(const EventSystems::PointerEventData& data) {
  RectTransform* click = ClickRect();
  if (!click) return;
  Rect r = click->rect();
  float size = axis() == 0 ? r.width : r.height;
  if (!(size > 0)) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*click, data.position, PressEventCamera(data), local))
    return;
  // Measures from the rectangle's corner instead of its pivot. With r.x = -100, width 200, local x
  // 30 and offset 10, the share is (130 - 10) / 200 = 0.6, or 0.4 when reversed.
  local = local - Vector2{r.x, r.y};
  float v = std::clamp((AxisOf(local, axis()) - AxisOf(offset_, axis())) / size, 0.f, 1.f);
  SetNormalizedValue(reverse() ? 1 - v : v);
}

void Slider::OnPointerDown(EventSystems::PointerEventData& data) {
  if (!MayDrag(data)) return;
  Selectable::OnPointerDown(data);
  // Clears the previous grab, so a press beside the handle puts the value exactly under the
  // pointer.
  offset_ = {};
  RectTransform* handle = handleRect_.Get();
  Camera* cam = PressEventCamera(data);
  if (handle && RectTransformUtility::RectangleContainsScreenPoint(*handle, data.pressPosition, cam)) {
    // Grabbed where pressed: the handle does not jump under the pointer.
    Vector2 local;
    if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, data.pressPosition, cam, local))
      offset_ = local;
  } else {
    UpdateDrag(data);
  }
}

void Slider::OnDrag(EventSystems::PointerEventData& data) {
  if (!MayDrag(data)) return;
  UpdateDrag(data);
}

void Slider::OnInitializePotentialDrag(EventSystems::PointerEventData& data) { data.useDragThreshold = false; }

bool Slider::CopyTo(GameObject& target, const CopyMap& map) const {
  auto& c = target.AddComponent<Slider>();
  CopySelectableTo(c, map);
  c.onValueChanged = onValueChanged;
  c.direction_ = direction_;
  c.minValue_ = minValue_;
  c.maxValue_ = maxValue_;
  c.wholeNumbers_ = wholeNumbers_;
  // Written directly, so copying raises no event.
  c.value_ = value_;
  map.RemapLater(c.fillRect_, fillRect_.Get());
  map.RemapLater(c.handleRect_, handleRect_.Get());
  return true;
}

}  // namespace Engine::UI
