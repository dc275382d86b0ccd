#include "GameEngine/Modules/External/Slicer2D/Slicer2DTypes.h"

#include <vector>

#include "GameEngine/Modules/External/Slicer2D/DbNode.h"
#include "GameEngine/Modules/External/Slicer2D/IntersectionType.h"
#include "GameEngine/Modules/External/Slicer2D/PolyCollectionType.h"
#include "GameEngine/Modules/External/Slicer2D/SliceManager.h"
#include "GameEngine/Modules/External/Slicer2D/SliceMath.h"
#include "GameEngine/Modules/External/Slicer2D/SliceMeshRenderer.h"
#include "GameEngine/Modules/External/Slicer2D/Slicer2D.h"
#include "GameEngine/Modules/External/Slicer2D/Slicer2DComponents.h"
#include "GameEngine/Modules/External/Slicer2D/Vector2D.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Modules::External::Slice2D {

void RegisterTypes() {
  using Engine::Reflection::TypeOf;
  static const bool once = Engine::Reflection::Registry::AddModule("Lumeko.Modules.External.Slice2D", [] {
    return std::vector{TypeOf<IntersectionType>(), TypeOf<PolyCollectionType>(), TypeOf<Vector2D>(),
                       TypeOf<DbNode<Vector2D>>(), TypeOf<SliceMath>(),
                       TypeOf<SliceManager>(), TypeOf<Slicer2D>(), TypeOf<SliceRendererBase>(),
                       TypeOf<SliceMeshRenderer>(), TypeOf<Slicer2DComponents>()};
  });
  (void)once;
}

}  // namespace Lumeko::Modules::External::Slice2D
