// Scrollbar values, the handle's place and size, drags and paging on the track.
#include "Platform/UI/Widgets/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "Platform/Core/CopyMap.h"
#include "Platform/Core/GameObject.h"
#include "Platform/UI/Layout/RectTransformUtility.h"
#include "Platform/UI/Widgets/PointerGeometry.h"

namespace Engine::UI {

namespace {
// Turns a 0..1 value into the anchors of a handle, and pointer positions back into a value. The
// value setters, drags and paging all go through Set, which clamps, redraws and notifies only if
// the snapped value changed. A press starts paging, which Update continues each frame until
// release, loss of interactability or OnBeginDrag. From then on OnDrag places the handle relative
// to the point where it was grabbed. NaN input counts as 0.
float Clamp01(float v) { return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f); }
void SetComponent(Vector2& v, int axis, float x) { (axis == 0 ? v.x : v.y) = x; }
}  // namespace

void Scrollbar::SetHandleRect(RectTransform* r) {
  handleRect_ = r;
  UpdateVisuals();
}
void Scrollbar::SetDirection(Direction d) {
  direction_ = d;
  UpdateVisuals();
}
void Scrollbar::SetSize(float s) {
  size_ = Clamp01(s);
  UpdateVisuals();
}
void Scrollbar::SetNumberOfSteps(int n) {
  steps_ = std::clamp(n, 0, 11);
  Set(value_, true);
  UpdateVisuals();
}

float Scrollbar::value() const {
  float v = value_;
  // Snaps on reading only; value_ stays unsnapped. With 5 steps, 0.3 becomes round(1.2) / 4 =
  // 0.25. Step counts of 0 and 1 leave the value continuous, which also avoids dividing by zero.
  if (steps_ > 1) v = std::nearbyint(v * (steps_ - 1)) / (steps_ - 1);
  return v;
}

void Scrollbar::Set(float input, bool sendCallback) {
  float before = value();
  value_ = Clamp01(input);
  // Compares snapped values: with 5 steps, going from 0.26 to 0.3 stores the new value but shows
  // 0.25 both times, so nothing is redrawn or sent.
  if (before == value()) return;
  UpdateVisuals();
  if (sendCallback) onValueChanged.Invoke(value());
}

void Scrollbar::OnEnable() {
  Selectable::OnEnable();
  if (!handleRect_.Get()) WarnMissing("handle");
  UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
  RectTransform* handle = handleRect_.Get();
  if (!handle) return;
  // The handle travels over what its size leaves free. Value 0.25 with size 0.2 gives 0.2, so the
  // anchors are 0.2..0.4, or 0.6..0.8 when reversed. The other axis stays stretched over 0..1.
  float movement = Clamp01(value()) * (1 - size_);
  Vector2 lo{0, 0}, hi{1, 1};
  if (reverse()) {
    SetComponent(lo, axis(), 1 - movement - size_);
    SetComponent(hi, axis(), 1 - movement);
  } else {
    SetComponent(lo, axis(), movement);
    SetComponent(hi, axis(), movement + size_);
  }
  handle->SetAnchorMin(lo);
  handle->SetAnchorMax(hi);
}

RectTransform* Scrollbar::Container() const {
  RectTransform* h = handleRect_.Get();
  return h && h->parent() ? dynamic_cast<RectTransform*>(h->parent()) : nullptr;
}

bool Scrollbar::MayDrag(const EventSystems::PointerEventData& data) const {
  return IsActive() && IsInteractable() && data.button == EventSystems::InputButton::Left;
}

void Scrollbar::UpdateDrag(const EventSystems::PointerEventData& data) {
  RectTransform* container = Container();
  RectTransform* handle = handleRect_.Get();
  if (!container || !handle) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*container, data.position, PressEventCamera(data),
                                                                local))
    return;
  Rect cr = container->rect(), hr = handle->rect();
  // The handle's size minus its sizeDelta is the part spanned by the anchors. Taking off half of
  // it turns the wanted centre into the low corner, measured from the container's low corner.
  Vector2 corner = local - offset_ - Vector2{cr.x, cr.y} - (Vector2{hr.width, hr.height} - handle->sizeDelta()) * 0.5f;
  float track = (axis() == 0 ? cr.width : cr.height) * (1 - size_);
  // A handle as long as its track has nowhere to go, and the division below would be by zero.
  // Otherwise a track of 200 with size 0.2 leaves 160, and a corner at 40 gives 0.25.
  if (track <= 0) return;
  float at = (axis() == 0 ? corner.x : corner.y) / track;
  SetValue(Clamp01(reverse() ? 1 - at : at));
}

void Scrollbar::OnBeginDrag(EventSystems::PointerEventData& data) {
  // Comes before the checks, so paging ends even when this drag is not allowed to move the handle.
  pagingHeld_ = false;
  if (!MayDrag(data) || !Container()) return;
  offset_ = {};
  RectTransform* handle = handleRect_.Get();
  Camera* cam = PressEventCamera(data);
  Vector2 local;
  if (handle && RectTransformUtility::RectangleContainsScreenPoint(*handle, data.pressPosition, cam) &&
      RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, data.pressPosition, cam, local)) {
    Rect hr = handle->rect();
    // Keeps the grabbed point under the pointer. A press outside the handle leaves the offset
    // zero, and the handle centres on the pointer instead.
    offset_ = local - Vector2{hr.x + hr.width / 2, hr.y + hr.height / 2};
  }
}

void Scrollbar::OnDrag(EventSystems::PointerEventData& data) {
  if (!MayDrag(data)) return;
  UpdateDrag(data);
}

void Scrollbar::OnPointerDown(EventSystems::PointerEventData& data) {
  if (!MayDrag(data)) return;
  Selectable::OnPointerDown(data);
  pagingHeld_ = true;
  pagingAt_ = data.position;
  pagingCamera_ = PressEventCamera(data);
}

void Scrollbar::OnPointerUp(EventSystems::PointerEventData& data) {
  pagingHeld_ = false;
  Selectable::OnPointerUp(data);
}

void Scrollbar::Update() {
  if (!pagingHeld_) return;
  if (!IsInteractable()) {
    pagingHeld_ = false;
    return;
  }
  RectTransform* handle = handleRect_.Get();
  // Paging pauses once the handle covers the pressed point, which stays where the press was even
  // if the pointer moves.
  if (!handle || RectTransformUtility::RectangleContainsScreenPoint(*handle, pagingAt_, pagingCamera_.Get())) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, pagingAt_, pagingCamera_.Get(), local)) return;
  Rect hr = handle->rect();
  float fromCentre = axis() == 0 ? local.x - (hr.x + hr.width / 2) : local.y - (hr.y + hr.height / 2);
  float change = fromCentre < 0 ? -size_ : size_;
  // Steps from the raw value_, so moves smaller than one snap step still add up over frames.
  // Pressing on the low side with value 0.5 and size 0.2 gives 0.3, or 0.7 when reversed.
  SetValue(Clamp01(value_ + (reverse() ? -change : change)));
}

void Scrollbar::OnInitializePotentialDrag(EventSystems::PointerEventData& data) { data.useDragThreshold = false; }

// Fields are written without redrawing, since the handle is remapped later; OnEnable places it.
// Paging and grab state are not copied.
bool Scrollbar::CopyTo(GameObject& target, const CopyMap& map) const {
  auto& c = target.AddComponent<Scrollbar>();
  CopySelectableTo(c, map);
  c.onValueChanged = onValueChanged;
  c.direction_ = direction_;
  c.value_ = value_;
  c.size_ = size_;
  c.steps_ = steps_;
  map.RemapLater(c.handleRect_, handleRect_.Get());
  return true;
}

}  // namespace Engine::UI
