/*
 * Puts the module's three reflected types into the type registry under one module name, after the
 * registration of the graph's own record types.
 */
#include "GameEngine/Modules/Internal/HandTracking/HandTrackingTypes.h"

#include <vector>

#include "GameEngine/Modules/Internal/HandTracking/AddressableResourceManager.h"
#include "GameEngine/Modules/Internal/HandTracking/HandTrackingAdjust.h"
#include "GameEngine/Modules/Internal/HandTracking/HandTrackingSolution.h"
#include "Platform/HandTracking/HandTrackingTypes.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Modules::HandTracking {

void RegisterTypes() {
  Engine::HandTracking::RegisterTypes();
  using Engine::Reflection::TypeOf;
  // The static's initialiser runs on the first call only, so repeated or concurrent calls add the
  // module once.
  static const bool once = Engine::Reflection::Registry::AddModule("Lumeko.Modules.HandTracking", [] {
    return std::vector{TypeOf<HandTrackingAdjust>(), TypeOf<HandTrackingSolution>(), TypeOf<AddressableResourceManager>()};
  });
  (void)once;
}

}  // namespace Lumeko::Modules::HandTracking
