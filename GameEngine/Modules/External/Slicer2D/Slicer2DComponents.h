// Gives a new piece the other components of its source object.
#pragma once

#include "Platform/Core/GameObject.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::Modules::External::Slice2D {

class Slicer2D;

class Slicer2DComponents {
 public:
  // Every component of the slicer's object but its transform, 2D colliders, physics body and outline
  // fixtures, slicer and slice renderer: a spring joint by its connected body, any other by a new
  // component of its type with the public instance fields copied (a script component then re-runs its
  // script, a mesh renderer takes the sorting data and materials). A type without a registered
  // component constructor is skipped with a warning. Then the enabled flags of the target's behaviours
  // (and its children's) follow the first source behaviour of the same type.
  static void Copy(const Slicer2D& slicer, Engine::GameObject& target);
};
LUMEKO_REFLECTABLE(Slicer2DComponents);

}  // namespace Lumeko::Modules::External::Slice2D
