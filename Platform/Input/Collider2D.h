// Colliders as the ray casters and the physics callbacks see them: a 2D box in world space (the base
// shape; PolygonCollider2D follows its paths instead), 3D boxes and spheres (Physics.h casts rays and
// segments against them). Bodies and contacts are not simulated here.
#pragma once

#include "Platform/Core/Behaviour.h"
#include "Platform/Core/Bounds.h"
#include "Platform/Core/Ray.h"
#include "Platform/Core/Rect.h"
#include "Platform/Core/Vector2.h"

namespace Engine {

struct RaycastHit;

class Collider : public Behaviour {
 public:
  bool isTrigger = false;
  // World-space box around the collider.
  virtual Bounds bounds() const;
  // The nearest entry of `ray` within `maxDistance`; false when it misses (or starts inside).
  virtual bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const;
};

// A box of `size` around `center`, both in the object's local space.
class BoxCollider : public Collider {
 public:
  Vector3 center{};
  Vector3 size{1, 1, 1};
  Bounds bounds() const override;
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;

 protected:
  bool CopyTo(GameObject& target, const CopyMap& map) const override;
};

// A sphere of `radius` around `center` (local), scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
 public:
  Vector3 center{};
  float radius = 0.5f;
  Bounds bounds() const override;
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;

 protected:
  bool CopyTo(GameObject& target, const CopyMap& map) const override;
};

class Collider2D : public Behaviour {
 public:
  bool isTrigger = false;
  Vector2 offset{};
  Vector2 size{1, 1};
  // The box in world x/y: the transform's position plus offset, scaled by the lossy scale.
  Rect WorldRect() const;
  // The same as a box (z: the object's).
  Bounds bounds() const;
  virtual bool OverlapPoint(Vector2 world) const;

 protected:
  bool CopyTo(GameObject& target, const CopyMap& map) const override;
};

class BoxCollider2D : public Collider2D {
 protected:
  bool CopyTo(GameObject& target, const CopyMap& map) const override;
};

}  // namespace Engine
