// A scrollbar: a value in 0..1 (snapped to numberOfSteps when above 1) and a handle `size` of its track
// (0..1); dragging the handle moves the value, and a press on the track beside the handle pages the value
// one handle size toward the pointer each frame while held (until a drag starts).
//
// Invariants: value and size stay in 0..1; `onValueChanged` runs only when the shown value changes.
// Without a handle it works from values alone and warns once.
#pragma once

#include "Platform/Core/Handle.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Widgets/EngineEvent.h"
#include "Platform/UI/Widgets/Selectable.h"

namespace Engine::UI {

class Scrollbar : public Selectable,
                  public EventSystems::IBeginDragHandler,
                  public EventSystems::IDragHandler,
                  public EventSystems::IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
  class ScrollEvent : public Events::EngineEvent<float> {};
  ScrollEvent onValueChanged;

  RectTransform* handleRect() const { return handleRect_.Get(); }
  void SetHandleRect(RectTransform* r);
  Direction direction() const { return direction_; }
  void SetDirection(Direction d);
  float value() const;
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float size() const { return size_; }
  void SetSize(float s);
  int numberOfSteps() const { return steps_; }
  void SetNumberOfSteps(int n);

  void OnPointerDown(EventSystems::PointerEventData& data) override;
  void OnPointerUp(EventSystems::PointerEventData& data) override;
  void OnBeginDrag(EventSystems::PointerEventData& data) override;
  void OnDrag(EventSystems::PointerEventData& data) override;
  void OnInitializePotentialDrag(EventSystems::PointerEventData& data) override;

 protected:
  void OnEnable() override;
  void Update() override;
  bool CopyTo(GameObject& target, const CopyMap& map) const override;

 private:
  void Set(float input, bool sendCallback);
  void UpdateVisuals();
  void UpdateDrag(const EventSystems::PointerEventData& data);
  bool MayDrag(const EventSystems::PointerEventData& data) const;
  int axis() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1; }
  bool reverse() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }
  RectTransform* Container() const;

  Handle<RectTransform> handleRect_;
  Direction direction_ = Direction::LeftToRight;
  float value_ = 0, size_ = 0.2f;
  int steps_ = 0;
  Vector2 offset_{};
  // Paging while the pointer is held on the track.
  bool pagingHeld_ = false;
  Vector2 pagingAt_{};
  Handle<Camera> pagingCamera_;
};

}  // namespace Engine::UI
