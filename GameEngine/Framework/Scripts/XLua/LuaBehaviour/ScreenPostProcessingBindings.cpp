// The script-visible members of the post-processing hook.
#include <mutex>

#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/ScreenPostProcessingEffects.h"
#include "Platform/Core/CoreBindings.h"
#include "Platform/Lua/ClassBinder.h"

namespace Lumeko::Framework::XLuas {

// Makes the image hook's Init callable from scripts, once per process however often or from
// however many threads it is requested. The core bindings come first, before
// Engine::ScriptBehaviour is named as the base.
void RegisterScreenPostProcessingBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    Engine::RegisterCoreBindings();
    Engine::Lua::Bind<ScreenPostProcessingEffects>("Lumeko.Framework.XLuas.Views.ScreenPostProcessingEffects")
        .Base<Engine::ScriptBehaviour>()
        .Method("Init", &ScreenPostProcessingEffects::Init);
  });
}

}  // namespace Lumeko::Framework::XLuas
