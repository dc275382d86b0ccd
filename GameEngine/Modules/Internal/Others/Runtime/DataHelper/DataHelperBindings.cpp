// Script registration of the host persistence calls.
#include "GameEngine/Modules/Internal/Others/Runtime/DataHelper/DataHelperBindings.h"

#include <mutex>
#include <string>
#include <vector>

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostValues.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DataHelper/GamePersistHelper.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Modules::Data {

// The whole chain runs inside call_once, so a second thread calling at the same time waits until
// the type is fully bound. An exception during binding leaves the flag unset, and the next call
// tries again.
void RegisterDataHelperBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    using GP = GamePersistHelper;
    // The typed reads are bound straight to the C++ functions. platformSystemClass goes through a
    // lambda, so scripts get a bool telling whether the host class was found, not the optional
    // HostClass itself.
    Bind<GP>("Lumeko.Modules.Data.GamePersistHelper")
        .StaticMethod("CallStatic", [](const std::string& m, std::vector<Engine::Reflection::Value> args) {
          // Script arguments arrive as reflection values and are converted to host values here.
          // The call names no T, so it resolves to the void overload.
          GP::CallStatic(m, Modules::Native::ToHostValues(args));
        }, std::vector<Engine::Reflection::Value>())
        .StaticMethod("CallStaticForBool", &GP::CallStaticForBool)
        .StaticMethod("CallStaticForInt", &GP::CallStaticForInt)
        .StaticMethod("CallStaticForFloat", &GP::CallStaticForFloat)
        .StaticMethod("CallStaticForDouble", &GP::CallStaticForDouble)
        .StaticMethod("CallStaticForString", &GP::CallStaticForString)
        .StaticProperty("platformSystemClass", [] { return GP::platformSystemClass().has_value(); });
  });
}

}  // namespace Lumeko::Modules::Data
