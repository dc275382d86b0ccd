// The point mapping of tracked landmarks: a normalised image point (x right, y down from the image's
// top-left) into a rectangle (y up), for an image shown turned anticlockwise by 0, 90, 180 or 270
// degrees and optionally mirrored left to right. See README.md for the formulas.
#pragma once

#include "Platform/Core/Rect.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Engine::HandTracking {

enum class RotationAngle { Rotation0 = 0, Rotation90 = 90, Rotation180 = 180, Rotation270 = 270 };
LUMEKO_REFLECTABLE(RotationAngle);

class ImageMapping {
 public:
  // z is scaled by the rectangle's width (landmark depth has the image width's scale).
  static Vector3 NormalizedToPoint(const Rect& rect, float x, float y, float z, RotationAngle rotation, bool mirrored);
};

}  // namespace Engine::HandTracking
