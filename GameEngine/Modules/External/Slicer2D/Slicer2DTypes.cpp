/*
 * Makes the slicing types available to lookups by name, along with the modules they depend on.
 * RegisterTypes calls the other modules' registration first and then adds its own list once.
 */
#include "GameEngine/Modules/External/Slicer2D/Slicer2DTypes.h"

#include <vector>

#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/LuaBehaviour.h"
#include "GameEngine/Modules/External/MathLib/MathLibTypes.h"
#include "GameEngine/Modules/External/Slicer2D/DbNode.h"
#include "GameEngine/Modules/External/Slicer2D/IntersectionType.h"
#include "GameEngine/Modules/External/Slicer2D/PolyCollectionType.h"
#include "GameEngine/Modules/External/Slicer2D/SliceManager.h"
#include "GameEngine/Modules/External/Slicer2D/SliceMath.h"
#include "GameEngine/Modules/External/Slicer2D/SliceMeshRenderer.h"
#include "GameEngine/Modules/External/Slicer2D/Slicer2D.h"
#include "GameEngine/Modules/External/Slicer2D/Slicer2DComponents.h"
#include "GameEngine/Modules/External/Slicer2D/Vector2D.h"
#include "Platform/Graphics/GraphicsTypes.h"
#include "Platform/Input/Physics2DTypes.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Modules::External::Slice2D {

// May be called repeatedly: the calls to the other modules run each time, while this module's own
// list is guarded by the static below.
void RegisterTypes() {
  // What the slicer reads, makes and copies by type.
  MathLib::RegisterTypes();
  Engine::RegisterGraphicsTypes();
  Engine::RegisterPhysics2DTypes();
  Framework::XLuas::RegisterLuaBehaviourTypes();
  using Engine::Reflection::TypeOf;
  // A function-local static is initialized on the first call only, and C++ makes that
  // initialization thread-safe.
  static const bool once = Engine::Reflection::Registry::AddModule("Lumeko.Modules.External.Slice2D", [] {
    // A new reflected type of this module has to be added here as well; its LUMEKO_REFLECT block
    // alone doesn't put it in this list.
    return std::vector{TypeOf<IntersectionType>(), TypeOf<PolyCollectionType>(), TypeOf<Vector2D>(),
                       TypeOf<DbNode<Vector2D>>(), TypeOf<SliceMath>(),
                       TypeOf<SliceManager>(), TypeOf<Slicer2D>(), TypeOf<SliceRendererBase>(),
                       TypeOf<SliceMeshRenderer>(), TypeOf<Slicer2DComponents>()};
  });
  (void)once;
}

}  // namespace Lumeko::Modules::External::Slice2D
