// 2D points through a transform: (x, y, 0) mapped as a point, x and y kept.
#pragma once

#include "Platform/Core/Transform.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::Modules::External::MathLib {

class Vector2Extend {
 public:
  static Engine::Vector2 ToWorld(Engine::Vector2 point, const Engine::Transform& transform);
  static Engine::Vector2 ToLocal(Engine::Vector2 worldPoint, const Engine::Transform& transform);
};
LUMEKO_REFLECTABLE(Vector2Extend);

}  // namespace Lumeko::Modules::External::MathLib
