// A slider: a value between minValue and maxValue (clamped, rounded when wholeNumbers), shown by the
// fill rectangle stretching and the handle moving along the direction; a press on it jumps the value to
// the pointer (or grabs the handle where it was pressed) and a drag follows the pointer.
//
// Invariants: value stays within [min(minValue, maxValue), max(...)] and is whole when wholeNumbers;
// `onValueChanged` runs only when the value changes, after the visuals follow it. Without a handle the
// fill's parent takes the pointer; without either, it works from values alone and warns once.
#pragma once

#include "Platform/Core/Handle.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Widgets/EngineEvent.h"
#include "Platform/UI/Widgets/Selectable.h"

namespace Engine::UI {

class Slider : public Selectable,
               public EventSystems::IDragHandler,
               public EventSystems::IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
  class SliderEvent : public Events::EngineEvent<float> {};
  SliderEvent onValueChanged;

  RectTransform* fillRect() const { return fillRect_.Get(); }
  void SetFillRect(RectTransform* r);
  RectTransform* handleRect() const { return handleRect_.Get(); }
  void SetHandleRect(RectTransform* r);
  Direction direction() const { return direction_; }
  void SetDirection(Direction d);
  float minValue() const { return minValue_; }
  void SetMinValue(float v);
  float maxValue() const { return maxValue_; }
  void SetMaxValue(float v);
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool v);
  float value() const;
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  void SetNormalizedValue(float v);

  void OnPointerDown(EventSystems::PointerEventData& data) override;
  void OnDrag(EventSystems::PointerEventData& data) override;
  void OnInitializePotentialDrag(EventSystems::PointerEventData& data) override;

 protected:
  void OnEnable() override;
  bool CopyTo(GameObject& target, const CopyMap& map) const override;

 private:
  void Set(float input, bool sendCallback);
  float ClampValue(float v) const;
  void UpdateVisuals();
  void UpdateDrag(const EventSystems::PointerEventData& data);
  bool MayDrag(const EventSystems::PointerEventData& data) const;
  int axis() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1; }
  bool reverse() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }
  RectTransform* ClickRect() const;

  Handle<RectTransform> fillRect_, handleRect_;
  Direction direction_ = Direction::LeftToRight;
  float minValue_ = 0, maxValue_ = 1, value_ = 0;
  bool wholeNumbers_ = false;
  Vector2 offset_{};
};

}  // namespace Engine::UI
