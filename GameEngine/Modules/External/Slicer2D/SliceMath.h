// The crossing point of a subject edge and a clip edge, as the clipping stores it.
#pragma once

#include "GameEngine/Modules/External/Slicer2D/Vector2D.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::Modules::External::Slice2D {

class SliceMath {
 public:
  // Subject edge pt1 -> pt2 against clip edge pt3 -> pt4. Where both parameters lie strictly inside
  // (0, 1): the point pt1 + t * r in single precision, each coordinate rounded to the 1/1000 grid with
  // ties to even, crossA = t, crossB = u, IN when r x s < 0 else OUT. Otherwise the all-zero vertex
  // (type NONE at (0, 0)).
  static Vector2D GetCrossPoint(Engine::Vector3 pt1, Engine::Vector3 pt2, Engine::Vector3 pt3, Engine::Vector3 pt4);
};
LUMEKO_REFLECTABLE(SliceMath);

}  // namespace Lumeko::Modules::External::Slice2D
