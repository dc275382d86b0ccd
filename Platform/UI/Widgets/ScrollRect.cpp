// Scroll views: drags with rubber-banding, inertia, elastic return, wheel scrolling, normalized
// positions and the scrollbars that follow them.
#include "Platform/UI/Widgets/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/Core/CopyMap.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Time.h"
#include "Platform/Log/Debug.h"
#include "Platform/UI/Layout/RectTransformUtility.h"
#include "Platform/UI/RectMask2D.h"
#include "Platform/UI/Widgets/PointerGeometry.h"

namespace Engine::UI {

namespace {

// Moves a content rectangle inside a view in answer to drags, wheel deltas, leftover velocity and
// scrollbar values. Drags, the wheel and LateUpdate first refresh both boxes in the view's local
// space with UpdateBounds, ask CalculateOffset how far a move would uncover an edge, and write the
// result through SetContentAnchoredPosition. LateUpdate springs or coasts while no drag runs,
// samples velocity while one does, then updates scrollbars and listeners if anything changed.
// Scrollbars act back through SetNormalizedPositionOn. The two boxes are shared state, so they
// must be refreshed before they are read.
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// How far the content shows when pulled `over` past an edge of a view `viewSize` long.
float RubberDelta(float over, float viewSize) {
  // The result grows with the pull but stays below viewSize: pulling 100 past the edge of a 100
  // long view gives (1 - 1 / 1.55) * 100, about 35.5. The sign of `over` is kept.
  return (1 - (1 / ((std::fabs(over) * 0.55f / viewSize) + 1))) * viewSize * (over < 0 ? -1.f : 1.f);
}

// A critically damped spring toward `target` (the engine's SmoothDamp, without a speed limit).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // The floor keeps omega finite when elasticity is zero.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True when the step reached or passed the target from the side it started on. It then lands
  // exactly there, and the velocity becomes zero. The division needs a nonzero dt, which
  // LateUpdate checks before calling.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = (out - target) / dt;
  }
  return out;
}

}  // namespace

void ScrollRect::WarnOnce(bool& flag, const char* what) {
  if (flag) return;
  flag = true;
  Debug::LogWarning("\"" + gameObject()->name() + "\" has no " + what + "; the scroll view works without it");
}

void ScrollRect::SetViewport(RectTransform* v) {
  viewport_ = v;
  // The mask is added only when missing, so setting the same viewport again does not stack masks.
  if (v && !v->gameObject()->GetComponent<RectMask2D>()) v->gameObject()->AddComponent<RectMask2D>();
}

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport_.Get()) return v;
  return dynamic_cast<RectTransform*>(transform());
}

void ScrollRect::Link(Handle<Scrollbar>& slot, Scrollbar* bar, int axis) {
  // Must come before barListener_ is replaced: the old bar's listener can only be removed with the
  // delegate that was added to it.
  Unlink(slot, axis);
  slot = bar;
  if (!bar) return;
  // The listener holds a handle rather than `this` and resolves it on each call, so it does
  // nothing once the handle yields null.
  Handle<ScrollRect> self(this);
  barListener_[axis] = [self, axis](float value) {
    if (ScrollRect* s = self.Get()) s->SetNormalizedPositionOn(value, axis);
  };
  bar->onValueChanged.AddListener(barListener_[axis]);
}

void ScrollRect::Unlink(Handle<Scrollbar>& slot, int axis) {
  if (Scrollbar* old = slot.Get(); old && barListener_[axis]) old->onValueChanged.RemoveListener(barListener_[axis]);
  slot = nullptr;
}

void ScrollRect::SetHorizontalScrollbar(Scrollbar* s) { Link(hBar_, s, 0); }
void ScrollRect::SetVerticalScrollbar(Scrollbar* s) { Link(vBar_, s, 1); }

void ScrollRect::OnEnable() {
  // A copy's scrollbars arrive without this view's listener.
  if (Scrollbar* h = hBar_.Get(); h && !barListener_[0]) Link(hBar_, h, 0);
  if (Scrollbar* v = vBar_.Get(); v && !barListener_[1]) Link(vBar_, v, 1);
  // A viewport filled in by CopyTo does not pass through SetViewport, so the mask is checked again
  // here.
  if (RectTransform* v = viewport_.Get(); v && !v->gameObject()->GetComponent<RectMask2D>())
    v->gameObject()->AddComponent<RectMask2D>();
}

void ScrollRect::OnDisable() {
  // Forgetting the drag means that later OnDrag calls are ignored until a new OnBeginDrag records
  // fresh start points.
  dragging_ = scrolling_ = false;
  velocity_ = {};
}

void ScrollRect::OnDestroy() {
  Unlink(hBar_, 0);
  Unlink(vBar_, 1);
}

// Takes the extremes of the content's four corners in view space, so rotated or scaled content
// yields its enclosing upright box. Without content or view the box is empty at zero.
ScrollRect::Box ScrollRect::ContentBounds() const {
  RectTransform* c = content_.Get();
  RectTransform* view = viewRect();
  if (!c || !view) return {};
  Vector3 corners[4];
  c->GetWorldCorners(corners);
  Box b{{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
        {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()}};
  for (const Vector3& w : corners) {
    Vector3 p = view->InverseTransformPoint(w);
    b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
    b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
  }
  return b;
}

void ScrollRect::UpdateBounds() {
  RectTransform* view = viewRect();
  if (!view) return;
  Rect r = view->rect();
  viewBounds_ = {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
  contentBounds_ = ContentBounds();
  RectTransform* c = content_.Get();
  if (!c) return;
  // Content smaller than the view counts as the view's size, placed by the content's pivot.
  Vector2 size = contentBounds_.size(), pivot = c->pivot();
  Vector2 center = (contentBounds_.min + contentBounds_.max) * 0.5f;
  for (int a = 0; a < 2; ++a) {
    // Example: view 0..100, content 0..60, pivot 0. The excess is 40, the centre moves from 30 to
    // 50 and the size becomes 100, so the box is 0..100 and left-aligned content counts as in
    // place. Afterwards the content box is never meaningfully smaller than the view, which the
    // offset and position formulas rely on.
    float excess = At(viewBounds_.size(), a) - At(size, a);
    if (excess > 0) {
      At(center, a) -= excess * (At(pivot, a) - 0.5f);
      At(size, a) = At(viewBounds_.size(), a);
    }
  }
  contentBounds_ = {center - size * 0.5f, center + size * 0.5f};
}

// Returns the correction that, added to a move by `delta`, makes the content cover the view again;
// zero means no edge is uncovered. With view 0..100, content 0..300 and delta.x 20, the left edge
// would land at 20, so offset.x is -20. Gaps up to 0.001 are ignored as rounding. Reads the stored
// boxes, so UpdateBounds must have run.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset{};
  if (movementType == MovementType::Unrestricted) return offset;
  Vector2 mn = contentBounds_.min + delta, mx = contentBounds_.max + delta;
  if (horizontal) {
    float maxOffset = viewBounds_.max.x - mx.x, minOffset = viewBounds_.min.x - mn.x;
    if (minOffset < -0.001f) offset.x = minOffset;
    else if (maxOffset > 0.001f) offset.x = maxOffset;
  }
  if (vertical) {
    float maxOffset = viewBounds_.max.y - mx.y, minOffset = viewBounds_.min.y - mn.y;
    if (maxOffset > 0.001f) offset.y = maxOffset;
    else if (minOffset < -0.001f) offset.y = minOffset;
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* c = content_.Get();
  if (!c) return;
  Vector2 now = c->anchoredPosition();
  // Locked axes are held here, so callers may compute both components freely.
  if (!horizontal) position.x = now.x;
  if (!vertical) position.y = now.y;
  // A sensitivity, rate or velocity of no finite number must not leave the content at no number for
  // good: that axis stays, and stops.
  for (int a = 0; a < 2; ++a)
    if (!std::isfinite(At(position, a))) {
      At(position, a) = At(now, a);
      At(velocity_, a) = 0;
    }
  if (!(position == now)) {
    c->SetAnchoredPosition(position);
    UpdateBounds();
  }
}

void ScrollRect::OnInitializePotentialDrag(EventSystems::PointerEventData& data) {
  if (data.button != EventSystems::InputButton::Left) return;
  // A press halts coasting content before any drag begins. An elastic return still goes on, since
  // LateUpdate also runs for a nonzero offset.
  velocity_ = {};
}

void ScrollRect::OnBeginDrag(EventSystems::PointerEventData& data) {
  if (data.button != EventSystems::InputButton::Left || !isActiveAndEnabled() || !content_.Get()) return;
  UpdateBounds();
  RectTransform* view = viewRect();
  if (!view || !RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, data.position, PressEventCamera(data),
                                                                         pointerStartLocal_))
    return;
  contentStartPosition_ = content_.Get()->anchoredPosition();
  // Set last, so a pointer that cannot be mapped into the view leaves no half-started drag for
  // OnDrag to use.
  dragging_ = true;
}

void ScrollRect::OnDrag(EventSystems::PointerEventData& data) {
  if (!dragging_ || data.button != EventSystems::InputButton::Left || !isActiveAndEnabled()) return;
  RectTransform* c = content_.Get();
  RectTransform* view = viewRect();
  Vector2 local;
  if (!c || !view ||
      !RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, data.position, PressEventCamera(data), local))
    return;
  UpdateBounds();
  // Measured from the start of the drag instead of summed per event, so errors do not build up and
  // bringing the pointer back brings the content back.
  Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
  // The boxes describe the content where it is now, so the wanted position is passed as a
  // difference from the current one.
  Vector2 offset = CalculateOffset(position - c->anchoredPosition());
  position += offset;
  // Adding the offset has put the content exactly on the edge. For an offset of -100 in a 100 long
  // view, RubberDelta gives about -35.5, and subtracting it leaves the content 35.5 past the edge.
  if (movementType == MovementType::Elastic) {
    // Pulled past an edge, the content follows the pointer less and less.
    for (int a = 0; a < 2; ++a)
      if (At(offset, a) != 0) At(position, a) -= RubberDelta(At(offset, a), At(viewBounds_.size(), a));
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(EventSystems::PointerEventData& data) {
  if (data.button != EventSystems::InputButton::Left) return;
  // velocity_ keeps the value LateUpdate last sampled, which is what inertia continues from.
  dragging_ = false;
}

void ScrollRect::OnScroll(EventSystems::PointerEventData& data) {
  RectTransform* c = content_.Get();
  if (!isActiveAndEnabled() || !c) return;
  UpdateBounds();
  // Wheel up is positive; content up is positive: up the wheel shows what lies above.
  Vector2 delta = data.scrollDelta;
  delta.y *= -1;
  // With one axis enabled, the larger wheel component drives it, so a sideways wheel also scrolls
  // a vertical view.
  if (vertical && !horizontal) {
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  // Makes the next LateUpdate use three times the elastic smoothing time; that update clears it
  // again.
  scrolling_ = true;
  Vector2 position = c->anchoredPosition() + delta * scrollSensitivity;
  // Only clamped content is corrected at once. Elastic content may overshoot here and is pulled
  // back by LateUpdate.
  if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
  SetContentAnchoredPosition(position);
  UpdateBounds();
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content_.Get();
  if (!c) {
    WarnOnce(warnedContent_, "content");
    return;
  }
  if (!viewport_.Get()) WarnOnce(warnedViewport_, "viewport");
  UpdateBounds();
  float dt = Time::unscaledDeltaTime();
  Vector2 offset = CalculateOffset({});
  // Both the spring and the velocity sample divide by dt, so a frame without elapsed time skips
  // them.
  if (dt > 0) {
    // While dragging, OnDrag alone places the content; the spring would fight the pointer.
    if (!dragging_ && (!(offset == Vector2{}) || !(velocity_ == Vector2{}))) {
      Vector2 position = c->anchoredPosition();
      for (int a = 0; a < 2; ++a) {
        // Decided per axis: one may spring back while the other still coasts.
        if (movementType == MovementType::Elastic && At(offset, a) != 0) {
          float speed = At(velocity_, a);
          float smooth = scrolling_ ? elasticity * 3 : elasticity;
          float now = At(c->anchoredPosition(), a);
          At(position, a) = SmoothDamp(now, now + At(offset, a), speed, smooth, dt);
          // Speeds below 1 unit per second are cut to zero, here and under inertia, so the motion
          // ends instead of creeping on.
          if (std::fabs(speed) < 1) speed = 0;
          At(velocity_, a) = speed;
        } else if (inertia) {
          // The power makes decay independent of frame rate: at 0.135, a velocity of 1000 falls to
          // 135 after one second, however the second is split into frames.
          At(velocity_, a) *= std::pow(decelerationRate, dt);
          if (std::fabs(At(velocity_, a)) < 1) At(velocity_, a) = 0;
          At(position, a) += At(velocity_, a) * dt;
        } else {
          At(velocity_, a) = 0;
        }
      }
      if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
      SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia) {
      Vector2 now = (c->anchoredPosition() - prevPosition_) * (1 / dt);
      // Blends toward the newest sample to smooth jitter: a frame of 0.02 s moves the velocity a
      // fifth of the way, one of 0.1 s or more replaces it.
      float t = std::clamp(dt * 10, 0.f, 1.f);
      velocity_ = velocity_ + (now - velocity_) * t;
    }
  }
  if (!hasPrev_ || !(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
      !(c->anchoredPosition() == prevPosition_)) {
    UpdateScrollbars(offset);
    onValueChanged.Invoke(normalizedPosition());
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    prevPosition_ = c->anchoredPosition();
    hasPrev_ = true;
  }
  scrolling_ = false;
}

void ScrollRect::UpdateScrollbars(Vector2 offset) {
  if (Scrollbar* h = hBar_.Get()) {
    float cs = contentBounds_.size().x;
    // The handle shows the visible fraction and shrinks while overpulled: view 100, content 400
    // and an offset of 20 give 80 / 400 = 0.2 instead of 0.25.
    h->SetSize(cs > 0 ? std::clamp((viewBounds_.size().x - std::fabs(offset.x)) / cs, 0.f, 1.f) : 1);
    // Must not notify: the bar's listener would call SetNormalizedPositionOn with the clamped
    // value, undoing an elastic pull and zeroing the velocity.
    h->SetValueWithoutNotify(horizontalNormalizedPosition());
  }
  if (Scrollbar* v = vBar_.Get()) {
    float cs = contentBounds_.size().y;
    v->SetSize(cs > 0 ? std::clamp((viewBounds_.size().y - std::fabs(offset.y)) / cs, 0.f, 1.f) : 1);
    v->SetValueWithoutNotify(verticalNormalizedPosition());
  }
}

float ScrollRect::horizontalNormalizedPosition() const {
  const_cast<ScrollRect*>(this)->UpdateBounds();
  float hidden = contentBounds_.size().x - viewBounds_.size().x;
  // With nothing hidden the division below would be by about zero, so the answer is just one end
  // or the other.
  if (hidden <= 0.001f) return viewBounds_.min.x > contentBounds_.min.x ? 1.f : 0.f;
  // View 0..100 and content -50..250 hide 200, giving 50 / 200 = 0.25. Content pulled past an edge
  // gives values outside 0..1.
  return (viewBounds_.min.x - contentBounds_.min.x) / hidden;
}

float ScrollRect::verticalNormalizedPosition() const {
  const_cast<ScrollRect*>(this)->UpdateBounds();
  float hidden = contentBounds_.size().y - viewBounds_.size().y;
  if (hidden <= 0.001f) return viewBounds_.min.y > contentBounds_.min.y ? 1.f : 0.f;
  return (viewBounds_.min.y - contentBounds_.min.y) / hidden;
}

void ScrollRect::SetNormalizedPosition(Vector2 v) {
  SetNormalizedPositionOn(v.x, 0);
  SetNormalizedPositionOn(v.y, 1);
}

void ScrollRect::SetNormalizedPositionOn(float value, int axis) {
  RectTransform* c = content_.Get();
  if (!c || !std::isfinite(value)) return;
  UpdateBounds();
  float hidden = At(contentBounds_.size(), axis) - At(viewBounds_.size(), axis);
  // Where the content's low edge has to lie. With view 0..100, content 0..300 and value 0.5, 200
  // is hidden, so the edge goes to -100 and the content shifts by -100.
  float minAt = At(viewBounds_.min, axis) - value * hidden;
  Vector3 local = c->localPosition();
  float& coord = axis == 0 ? local.x : local.y;
  float target = coord + minAt - At(contentBounds_.min, axis);
  // Differences up to 0.01 are dropped, so a value that merely restates the current place does not
  // stop inertia.
  if (std::fabs(coord - target) > 0.01f) {
    coord = target;
    c->SetLocalPosition(local);
    At(velocity_, axis) = 0;
    UpdateBounds();
  }
}

// Velocity, drag state and barListener_ are left at their defaults in the copy; the empty listener
// is what OnEnable looks for when linking the copied bars.
bool ScrollRect::CopyTo(GameObject& target, const CopyMap& map) const {
  auto& c = target.AddComponent<ScrollRect>();
  c.SetEnabled(enabled());
  c.onValueChanged = onValueChanged;
  c.horizontal = horizontal;
  c.vertical = vertical;
  c.movementType = movementType;
  c.elasticity = elasticity;
  c.inertia = inertia;
  c.decelerationRate = decelerationRate;
  c.scrollSensitivity = scrollSensitivity;
  map.RemapLater(c.content_, content_.Get());
  map.RemapLater(c.viewport_, viewport_.Get());
  // The copied scrollbars are linked once the whole copy exists.
  map.RemapLater(c.hBar_, hBar_.Get());
  map.RemapLater(c.vBar_, vBar_.Get());
  return true;
}

}  // namespace Engine::UI
