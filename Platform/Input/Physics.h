// Ray and segment casts of the 3D physics against the enabled 3D colliders of active objects, filtered
// by a layer mask (bit n: layer n). Hits come nearest first; triggers count. Main thread only.
#pragma once

#include <vector>

#include "Platform/Core/Ray.h"
#include "Platform/Core/Vector3.h"

namespace Engine {

class Collider;
class Transform;

struct RaycastHit {
  Vector3 point{};
  Vector3 normal{};
  float distance = 0;
  Collider* collider = nullptr;
  Transform* transform() const;
};

class Physics {
 public:
  static constexpr int kDefaultRaycastLayers = ~4;  // everything but "Ignore Raycast" (layer 2)
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f, int layerMask = kDefaultRaycastLayers);
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = 1e30f,
                      int layerMask = kDefaultRaycastLayers);
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = 1e30f, int layerMask = kDefaultRaycastLayers);
  // Whether a collider lies on the segment from `start` to `end`; the nearest hit.
  static bool Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask = kDefaultRaycastLayers);
};

}  // namespace Engine
