// An infinite plane: a unit normal and the signed distance of the origin along it (points p with
// Dot(normal, p) + distance == 0).
#pragma once

#include <cmath>

#include "Platform/Core/Ray.h"
#include "Platform/Core/Vector3.h"

namespace Engine {

struct Plane {
  Vector3 normal{0, 0, 1};
  float distance = 0;

  Plane() = default;
  Plane(Vector3 inNormal, Vector3 inPoint) : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}
  Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}

  float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
  bool GetSide(Vector3 p) const { return GetDistanceToPoint(p) > 0; }
  Vector3 ClosestPointOnPlane(Vector3 p) const { return p - normal * GetDistanceToPoint(p); }
  Plane flipped() const { return Plane(normal * -1.f, -distance); }

  // Where the ray meets the plane: true with the distance along the ray when it meets it in front of
  // its origin; false for a parallel ray (enter 0) or one that meets it behind (enter negative).
  bool Raycast(const Ray& ray, float& enter) const {
    float along = Vector3::Dot(ray.direction, normal);
    float from = -Vector3::Dot(ray.origin, normal) - distance;
    if (std::fabs(along) < 1e-6f) {
      enter = 0;
      return false;
    }
    enter = from / along;
    return enter > 0;
  }
};

}  // namespace Engine
