// The script-visible members of the automation bridge.
#include "GameEngine/Modules/Internal/Others/Runtime/AirTest/AirTestBindings.h"

#include <mutex>

#include "GameEngine/Modules/Internal/Others/Runtime/AirTest/AirTest.h"
#include "Platform/Lua/ClassBinder.h"

namespace Lumeko::Modules {

void RegisterAirTestBindings() {
  static std::once_flag once;
  // Concurrent callers wait until the first has finished. If the registration throws, the flag
  // stays unset and the next call tries again.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    // Scripts find the class and its methods by these strings, so renaming one breaks its callers
    // without a compile error.
    Bind<AirTest>("Lumeko.Modules.AirTest")
        .StaticMethod("Startup", &AirTest::Startup)
        .StaticMethod("Initialize", &AirTest::Initialize)
        .StaticMethod("OnCommandReceived", &AirTest::OnCommandReceived);
  });
}

}  // namespace Lumeko::Modules
