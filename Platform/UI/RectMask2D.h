// Rectangular clipping: the graphics below an object with an enabled RectMask2D are drawn only inside
// its rectangle, and pointers hit them only there (a scroll view's viewport). Masks nest: a graphic is
// clipped by every mask above it. The mask's own graphic is not clipped by it.
#pragma once

#include "Platform/Core/Behaviour.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Graphics/DrawGeometry.h"

namespace Engine {

class RectTransform;

class RectMask2D : public Behaviour {
 public:
  RectMask2D();
  ~RectMask2D() override;
  RectMask2D(const RectMask2D&) = delete;
  RectMask2D& operator=(const RectMask2D&) = delete;

  // Clips `geometry` (world space) of the graphic on `graphic` by the masks above it, cutting
  // triangles at the rectangles' edges (colours and texture coordinates follow); false when nothing
  // is left.
  static bool Clip(const RectTransform& graphic, DrawGeometry& geometry);
  // Whether the world point is inside every mask above `graphic`.
  static bool IsVisible(const RectTransform& graphic, Vector3 world);

 protected:
  bool CopyTo(GameObject& target, const CopyMap& map) const override;
};

}  // namespace Engine
