// A 2D physics material: the bounciness and friction a collider takes instead of its defaults. Shared by
// the colliders that name it; loaded as a setting asset (SettingsAsset) from its JSON record.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

namespace Engine {

class PhysicsMaterial2D {
 public:
  float bounciness = 0.0f;
  float friction = 0.4f;
};
LUMEKO_REFLECTABLE(PhysicsMaterial2D);

}  // namespace Engine
