// A scroll view: its content moves inside its viewport when dragged (horizontally, vertically or both),
// by scroll-wheel deltas times scrollSensitivity, and on after a drag with inertia (velocity multiplied
// by decelerationRate each second). Movement types: unrestricted, elastic (the content may be pulled
// past the viewport's edges, rubber-banded, and springs back in about `elasticity` seconds) and clamped
// (it never leaves them). `normalizedPosition` is 0..1 of the hidden length per axis (0 left, 0 bottom).
// Scrollbars follow the position and move it; `onValueChanged(normalizedPosition)` runs at the late update
// of each frame in which bounds or position changed.
//
// The viewport clips what the content draws (it gets a RectMask2D when it has none). Without a viewport
// the scroll view's own rectangle serves; without content it does nothing; each warns once.
// Motion runs on the unscaled clock, so a paused game still scrolls.
#pragma once

#include "Platform/Core/Delegate.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/UI/EventHandlers.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Widgets/EngineEvent.h"
#include "Platform/UI/Widgets/Scrollbar.h"

namespace Engine::UI {

class ScrollRect : public ScriptBehaviour,
                   public EventSystems::IInitializePotentialDragHandler,
                   public EventSystems::IBeginDragHandler,
                   public EventSystems::IDragHandler,
                   public EventSystems::IEndDragHandler,
                   public EventSystems::IScrollHandler {
 public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
  class ScrollRectEvent : public Events::EngineEvent<Vector2> {};
  ScrollRectEvent onValueChanged;

  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1;

  RectTransform* content() const { return content_.Get(); }
  void SetContent(RectTransform* c) { content_ = c; }
  RectTransform* viewport() const { return viewport_.Get(); }
  void SetViewport(RectTransform* v);
  Scrollbar* horizontalScrollbar() const { return hBar_.Get(); }
  void SetHorizontalScrollbar(Scrollbar* s);
  Scrollbar* verticalScrollbar() const { return vBar_.Get(); }
  void SetVerticalScrollbar(Scrollbar* s);

  Vector2 velocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = v; }
  Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void SetNormalizedPosition(Vector2 v);
  float horizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPositionOn(v, 0); }
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPositionOn(v, 1); }
  // Stops inertia and elastic motion where the content is.
  void StopMovement() { velocity_ = {}; }

  void OnInitializePotentialDrag(EventSystems::PointerEventData& data) override;
  void OnBeginDrag(EventSystems::PointerEventData& data) override;
  void OnDrag(EventSystems::PointerEventData& data) override;
  void OnEndDrag(EventSystems::PointerEventData& data) override;
  void OnScroll(EventSystems::PointerEventData& data) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;
  bool CopyTo(GameObject& target, const CopyMap& map) const override;

 private:
  struct Box {
    Vector2 min{}, max{};
    Vector2 size() const { return max - min; }
    bool operator==(const Box&) const = default;
  };
  RectTransform* viewRect() const;
  void UpdateBounds();
  Box ContentBounds() const;
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentAnchoredPosition(Vector2 position);
  void SetNormalizedPositionOn(float value, int axis);
  void UpdateScrollbars(Vector2 offset);
  void Link(Handle<Scrollbar>& slot, Scrollbar* bar, int axis);
  void Unlink(Handle<Scrollbar>& slot, int axis);
  void WarnOnce(bool& flag, const char* what);

  Handle<RectTransform> content_, viewport_;
  Handle<Scrollbar> hBar_, vBar_;
  Delegate<void(float)> barListener_[2];
  Vector2 velocity_{};
  bool dragging_ = false, scrolling_ = false;
  Vector2 pointerStartLocal_{}, contentStartPosition_{};
  // Bounds in the view's local space; mutable: reads bring them up to date.
  mutable Box viewBounds_, contentBounds_;
  Box prevViewBounds_, prevContentBounds_;
  Vector2 prevPosition_{};
  bool hasPrev_ = false;
  bool warnedContent_ = false, warnedViewport_ = false;
};

}  // namespace Engine::UI
