// Ray casts and point queries of the 2D physics against the enabled 2D colliders of active objects,
// filtered by a layer mask (bit n: layer n), in world x/y. Boxes are their world rectangles (as
// OverlapPoint sees them), polygons their paths through the object's transform. A ray that starts
// inside a collider hits it at distance 0 with the normal against the ray. Main thread only.
#pragma once

#include <limits>
#include <vector>

#include "Platform/Core/Vector2.h"

namespace Engine {

class Collider2D;
class Transform;

struct RaycastHit2D {
  Vector2 point{};
  Vector2 normal{};
  float distance = 0;
  // distance over the cast's length (0 for an unbounded cast).
  float fraction = 0;
  Collider2D* collider = nullptr;
  Transform* transform() const;
  explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
 public:
  static constexpr int kDefaultRaycastLayers = ~4;  // everything but "Ignore Raycast" (layer 2)
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // The nearest hit; one without a collider when nothing is hit (or the direction is zero).
  static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfinity,
                              int layerMask = kDefaultRaycastLayers);
  // Every hit, nearest first.
  static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = kInfinity,
                                              int layerMask = kDefaultRaycastLayers);
  // A collider that covers the point; the first found, or null.
  static Collider2D* OverlapPoint(Vector2 point, int layerMask = kDefaultRaycastLayers);
};

}  // namespace Engine
