// Screen points and rectangles: a screen point cast onto a rectangle's plane, as world or local point;
// whether a rectangle covers a screen point; a world point's screen position.
//
// `camera` is the camera of the rectangle's canvas; null for an overlay canvas, whose world x/y are
// screen pixels (the cast then runs straight along +z). A point whose cast misses the plane (a
// rectangle seen edge-on, or behind the camera) gives false and leaves the out value at zero.
#pragma once

#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Core/Ray.h"

namespace Engine {
class Camera;
class RectTransform;
}

namespace Engine::UI {

class RectTransformUtility {
 public:
  static Ray ScreenPointToRay(const Camera* camera, Vector2 screenPoint);
  static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                                 Vector3& worldPoint);
  static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                                 Vector2& localPoint);
  static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint, const Camera* camera = nullptr);
  static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 worldPoint);
};

}  // namespace Engine::UI
