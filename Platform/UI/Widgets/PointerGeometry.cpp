// The press's camera, from the raycaster that hit it.
#include "Platform/UI/Widgets/PointerGeometry.h"

#include "Platform/UI/EventSystem.h"

namespace Engine::UI {

Camera* PressEventCamera(const EventSystems::PointerEventData& data) {
  EventSystems::BaseRaycaster* module = data.pointerPressRaycast.module;
  return module ? module->eventCamera() : nullptr;
}

}  // namespace Engine::UI
