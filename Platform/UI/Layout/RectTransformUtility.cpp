// Casting screen points onto rectangles.
#include "Platform/UI/Layout/RectTransformUtility.h"

#include "Platform/Core/Plane.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/UI/RectTransform.h"

namespace Engine::UI {

// Turns a screen point into a ray, meets it with the rectangle's plane and brings the hit into
// local space, each query building on the one before. A miss is passed up as false through all of
// them.
Ray RectTransformUtility::ScreenPointToRay(const Camera* camera, Vector2 screenPoint) {
  if (camera) return camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
  return Ray({screenPoint.x, screenPoint.y, -100}, {0, 0, 1});
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector3& worldPoint) {
  worldPoint = {};
  Ray ray = ScreenPointToRay(camera, screenPoint);
  // The plane passes through the rectangle's position and is unbounded, so a hit may lie well
  // outside the rectangle's edges.
  Plane plane(rect.rotation() * Vector3{0, 0, -1}, rect.position());
  float enter = 0;
  if (!plane.Raycast(ray, enter)) return false;
  worldPoint = ray.GetPoint(enter);
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector2& localPoint) {
  localPoint = {};
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
  // Local coordinates count from the pivot, as rect() does: a 100 x 50 rectangle pivoted at its
  // centre spans -50 to 50 and -25 to 25.
  Vector3 local = rect.InverseTransformPoint(world);
  localPoint = {local.x, local.y};
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint, const Camera* camera) {
  Vector2 local;
  // A miss leaves `local` at zero, which would pass the edge test in a rectangle that contains its
  // pivot, so the result has to be checked first.
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
  Rect r = rect.rect();
  // Edges count as inside, so a point on the border of two touching rectangles is in both.
  return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 worldPoint) {
  if (!camera) return {worldPoint.x, worldPoint.y};
  Vector3 s = camera->WorldToScreenPoint(worldPoint);
  return {s.x, s.y};
}

}  // namespace Engine::UI
