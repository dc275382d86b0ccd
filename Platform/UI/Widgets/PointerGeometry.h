// The camera through which a pointer's press was cast: widgets map the pointer into their rectangles
// with RectTransformUtility through it (none for an overlay canvas, where world x/y are screen pixels).
#pragma once

#include "Platform/UI/EventData.h"

namespace Engine {
class Camera;
}  // namespace Engine

namespace Engine::UI {

// The camera of the raycaster that hit the press (null: screen pixels).
Camera* PressEventCamera(const EventSystems::PointerEventData& data);

}  // namespace Engine::UI
