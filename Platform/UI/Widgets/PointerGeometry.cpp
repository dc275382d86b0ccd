// Screen points to widget-local points, through the press camera or in screen pixels.
#include "Platform/UI/Widgets/PointerGeometry.h"

#include <cmath>

#include "Platform/Graphics/Camera.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/RectTransform.h"

namespace Engine::UI {

Camera* PressEventCamera(const EventSystems::PointerEventData& data) {
  EventSystems::BaseRaycaster* module = data.pointerPressRaycast.module;
  return module ? module->eventCamera() : nullptr;
}

bool ScreenPointToLocal(const RectTransform& rt, Vector2 screen, Camera* camera, Vector2& local) {
  Vector3 world{screen.x, screen.y, rt.position().z};
  if (camera) {
    Ray ray = camera->ScreenPointToRay({screen.x, screen.y, 0});
    Vector3 n = rt.forward();
    float denom = Vector3::Dot(n, ray.direction);
    if (std::fabs(denom) < 1e-9f) return false;
    world = ray.GetPoint(Vector3::Dot(rt.position() - ray.origin, n) / denom);
  }
  Vector3 p = rt.InverseTransformPoint(world);
  local = {p.x, p.y};
  return true;
}

bool RectContainsScreenPoint(const RectTransform& rt, Vector2 screen, Camera* camera) {
  Vector2 p;
  if (!ScreenPointToLocal(rt, screen, camera, p)) return false;
  Rect r = rt.rect();
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

}  // namespace Engine::UI
