// Where a pointer's screen position falls in a widget's rectangle: through the camera that cast the
// pointer's press (none for an overlay canvas, where world x/y are screen pixels).
#pragma once

#include "Platform/Core/Vector2.h"
#include "Platform/UI/EventData.h"

namespace Engine {
class Camera;
class RectTransform;
}  // namespace Engine

namespace Engine::UI {

// The camera of the raycaster that hit the press (null: screen pixels).
Camera* PressEventCamera(const EventSystems::PointerEventData& data);
// The screen point in `rt`'s local space, on its plane; false when the ray misses the plane.
bool ScreenPointToLocal(const RectTransform& rt, Vector2 screen, Camera* camera, Vector2& local);
// Whether the screen point lies in `rt`'s rectangle.
bool RectContainsScreenPoint(const RectTransform& rt, Vector2 screen, Camera* camera);

}  // namespace Engine::UI
