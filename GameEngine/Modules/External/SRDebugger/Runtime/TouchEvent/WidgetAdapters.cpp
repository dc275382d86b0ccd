// The adapters whose controls are UI widgets: button, input field, scrollbar, scroll view, toggle, and
// the console's long-press and multi-tap buttons.
#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TEButton.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TEInputField.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TELongPressButton.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TEMultiTapButton.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TEScrollBar.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TEScrollRect.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TEToggle.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/UI/EventData.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/RectTransform.h"

namespace Lumeko::Modules::SRDebugger {

namespace {
Engine::EventSystems::PointerEventData NewPointerEvent() {
  return Engine::EventSystems::PointerEventData(Engine::EventSystems::EventSystem::current());
}
}  // namespace

// Replaces the base start step, which would use the first image found and wake its receiver; here
// the receiver sits on the button's target graphic and keeps its sleep state.
void TEButton::Start() { StartOnTargetGraphic(); }

// Fires the listeners directly, with no pointer event and no look at the touch's position: each
// end the receiver reports counts as one click.
int TEButton::OnTouchEnded(float, float, int) {
  if (target) target->onClick.Invoke();
  return 0;
}

void TEInputField::Start() { StartOnTargetGraphic(); }

int TEInputField::OnTouchBegin(float, float, int) {
  auto e = NewPointerEvent();
  if (target) target->OnPointerDown(e);
  return 0;
}

int TEInputField::OnTouchMoved(float, float, int) { return 0; }

int TEInputField::OnTouchEnded(float, float, int) {
  if (!target) return 0;
  auto e = NewPointerEvent();
  // Closes the press opened in OnTouchBegin. No click event is sent to the field, so the next call
  // activates it explicitly.
  target->OnPointerUp(e);
  target->ActivateInputField();
  return 0;
}

int TELongPressButton::OnTouchBegin(float, float, int) {
  auto e = NewPointerEvent();
  if (target) target->OnPointerDown(e);
  return 0;
}

int TELongPressButton::OnTouchEnded(float, float, int) {
  if (!target) return 0;
  auto e = NewPointerEvent();
  // The click goes out while the press from OnTouchBegin is still open; the release follows it.
  target->OnPointerClick(e);
  target->OnPointerUp(e);
  return 0;
}

// Passes on one click per ended touch and keeps no count of taps itself.
int TEMultiTapButton::OnTouchEnded(float, float, int) {
  auto e = NewPointerEvent();
  if (target) target->OnPointerClick(e);
  return 0;
}

// Sets the value from where the finger is, not from how far it moved, so a touch anywhere on the
// bar jumps there.
int TEScrollBar::OnTouchBegin(float x, float y, int) {
  Engine::Camera* camera = Engine::Camera::main();
  auto* rect = dynamic_cast<Engine::RectTransform*>(transform());
  if (!target || !camera || !rect) return 0;
  // The distance from the camera to the plane z = 0 for a camera looking straight along z: at z =
  // -10 the depth is 10.
  const float depth = -camera->transform()->position().z;
  const Engine::Vector3 local = transform()->InverseTransformPoint(camera->ScreenToWorldPoint({x, y, depth}));
  const Engine::Rect r = rect->rect();
  using Direction = Engine::UI::Scrollbar::Direction;
  // The value is the local offset over the bar's length on its axis: 50 along a width of 200 gives
  // 0.25. A bar without length is left as it is, which avoids dividing by zero.
  switch (target->direction()) {
    case Direction::LeftToRight:
    case Direction::RightToLeft:
      if (r.width > 0) target->SetValue(local.x / r.width);
      break;
    case Direction::BottomToTop:
    case Direction::TopToBottom:
      if (r.height > 0) target->SetValue(local.y / r.height);
      break;
  }
  return 0;
}

// Moving and ending can reuse the begin step because the mapping is absolute and keeps nothing
// between calls.
int TEScrollBar::OnTouchMoved(float x, float y, int fingerId) { return OnTouchBegin(x, y, fingerId); }
int TEScrollBar::OnTouchEnded(float x, float y, int fingerId) { return OnTouchBegin(x, y, fingerId); }

// Without this, the first move would be measured from the end of the previous drag, or from the
// field's initial (1, 1).
int TEScrollRect::OnTouchBegin(float x, float y, int) {
  lastPostion = {x, y};
  return 0;
}

int TEScrollRect::OnTouchMoved(float x, float y, int) {
  if (!target) return 0;
  // A finger going from y 300 to 280 adds 20 / 100 = 0.2 to the vertical position; one going from
  // x 100 to 150 takes 0.5 off the horizontal.
  target->SetVerticalNormalizedPosition(target->verticalNormalizedPosition() + (lastPostion.y - y) / 100);
  target->SetHorizontalNormalizedPosition(target->horizontalNormalizedPosition() + (lastPostion.x - x) / 100);
  // Each move counts only the distance since the one before; without this, earlier distance would
  // be added again.
  lastPostion = {x, y};
  return 0;
}

int TEToggle::OnTouchEnded(float, float, int) {
  if (target) target->SetIsOn(!target->isOn());
  return 0;
}

}  // namespace Lumeko::Modules::SRDebugger
