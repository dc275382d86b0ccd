// The script-visible members of GameUtility built so far.
#include "GameEngine/Framework/Scripts/Utilities/UtilitiesBindings.h"

#include <mutex>

#include "GameEngine/Framework/Scripts/Utilities/GameUtility.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/UIBindings.h"

namespace Lumeko::Framework::Utilities {

void RegisterUtilitiesBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    Engine::RegisterUIBindings();
    Bind<GameUtility>("Lumeko.Framework.Utilities.GameUtility")
        .StaticMethod("SafeWriteAllBytes", &GameUtility::SafeWriteAllBytes)
        .StaticMethod("GetRootCanvas", &GameUtility::GetRootCanvas)
        .StaticMethod("GetMaxCanvasSortingOrder", &GameUtility::GetMaxCanvasSortingOrder)
        .StaticMethod("AddMaxSortingOrderCanvas", &GameUtility::AddMaxSortingOrderCanvas);
  });
}

}  // namespace Lumeko::Framework::Utilities
