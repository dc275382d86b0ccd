// Ray and line casts of the 3D physics for scripts.
#pragma once

#include <optional>

#include "Platform/Core/Vector3.h"
#include "Platform/Input/Physics.h"

namespace Lumeko::Framework::Tools {

class PhysicsTool {
 public:
  static bool Linecast(Engine::Vector3 beginPos, Engine::Vector3 endPos, Engine::RaycastHit& hitInfo);
  // From the main camera through the pointer (the first touch, else the mouse), up to `distance`,
  // against layer `layer` only (1 << layer mod 32); none when nothing is hit.
  static std::optional<Engine::RaycastHit> RayCastLayer(int distance, int layer);
  static std::optional<Engine::RaycastHit> RayCastLayers(int distance, int layer);
  static std::optional<Engine::RaycastHit> LineCastLayer(Engine::Vector3 origin, Engine::Vector3 drection, float distance, int layer);
  static std::optional<Engine::RaycastHit> LineCastLayers(Engine::Vector3 origin, Engine::Vector3 drection, float distance, int layer);
};

}  // namespace Lumeko::Framework::Tools
