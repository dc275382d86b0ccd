#include "Platform/HandTracking/ImageMapping.h"

namespace Engine::HandTracking {

Vector3 ImageMapping::NormalizedToPoint(const Rect& rect, float x, float y, float z, RotationAngle rotation,
                                        bool mirrored) {
  float a = mirrored ? 1 - x : x, b = y;  // a right, b down, in the image
  float u = a, v = b;                     // the same in the rectangle, after the turn
  switch (rotation) {
    case RotationAngle::Rotation0: break;
    case RotationAngle::Rotation90: u = b, v = 1 - a; break;
    case RotationAngle::Rotation180: u = 1 - a, v = 1 - b; break;
    case RotationAngle::Rotation270: u = 1 - b, v = a; break;
  }
  return {rect.xMin() + u * rect.width, rect.yMax() - v * rect.height, z * rect.width};
}

}  // namespace Engine::HandTracking
