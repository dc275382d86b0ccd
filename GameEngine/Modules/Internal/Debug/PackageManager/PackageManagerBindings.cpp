// The script-visible members of the package page.
#include "GameEngine/Modules/Internal/Debug/PackageManager/PackageManagerBindings.h"

#include <mutex>

#include "GameEngine/Modules/Internal/Debug/PackageManager/DebugConsoleOptions.h"
#include "Platform/Lua/ClassBinder.h"

namespace Lumeko::Modules::Debug {

namespace {
using C = DebugConsoleOptions;
// A getter function, so the value is not fixed at registration, when Current may still be null.
std::shared_ptr<C> Current() { return C::Current; }
}  // namespace

void RegisterPackageManagerBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    // UnZipFile's default is an empty function, which UnZipFileAsync tests before each report, so
    // scripts may omit the progress callback.
    Bind<C>("Lumeko.Modules.Debug.DebugConsoleOptions")
        .StaticMethod("OnStartup", &C::OnStartup)
        .StaticProperty("Current", &Current)
        .Method("UpdatPackageList", &C::UpdatPackageList)
        .Property("IgnoreMD5Check", &C::IgnoreMD5Check, &C::SetIgnoreMD5Check)
        .Method("CreateOptions", &C::CreateOptions)
        .Method("UnZipFile", &C::UnZipFile, std::function<void(float)>{});
  });
}

}  // namespace Lumeko::Modules::Debug
