/*
 * Gives the type registry one named module with a callback that returns the descriptors of the
 * polygon types and the 2D transform helper.
 */
#include "GameEngine/Modules/External/MathLib/MathLibTypes.h"

#include <vector>

#include "GameEngine/Modules/External/MathLib/Geometric.h"
#include "GameEngine/Modules/External/MathLib/Vector2Extend.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Modules::External::MathLib {

void RegisterTypes() {
  using Engine::Reflection::TypeOf;
  // The function-local static makes repeated calls register once. A type missing from this list is
  // not part of the module.
  static const bool once = Engine::Reflection::Registry::AddModule("Lumeko.Modules.External.MathLib", [] {
    return std::vector{TypeOf<Geometric>(), TypeOf<PointWithPoly>(), TypeOf<PolyWithPoly>(), TypeOf<PolyOrder>(),
                       TypeOf<Vector2Extend>()};
  });
  (void)once;
}

}  // namespace Lumeko::Modules::External::MathLib
