// Colliders as the ray casters and the physics callbacks see them: a 2D box in world space (the base
// shape; PolygonCollider2D follows its paths instead), a 3D collider marker. Physics itself (bodies,
// contacts) is not simulated here.
#pragma once

#include "Platform/Core/Behaviour.h"
#include "Platform/Core/Rect.h"
#include "Platform/Core/Vector2.h"

namespace Engine {

class Collider : public Behaviour {
 public:
  bool isTrigger = false;
};

class Collider2D : public Behaviour {
 public:
  bool isTrigger = false;
  Vector2 offset{};
  Vector2 size{1, 1};
  // The box in world x/y: the transform's position plus offset, scaled by the lossy scale.
  Rect WorldRect() const;
  virtual bool OverlapPoint(Vector2 world) const;
};

class BoxCollider2D : public Collider2D {};

}  // namespace Engine
