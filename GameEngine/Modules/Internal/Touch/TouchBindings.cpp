// The script-visible members of the touch kit.
#include "GameEngine/Modules/Internal/Touch/TouchBindings.h"

#include <mutex>

#include "GameEngine/Modules/Internal/Touch/TouchEvent.h"
#include "Platform/Core/CoreBindings.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Lua/ValueTypes.h"

namespace Lumeko::Modules::Touch {

// Later calls return without binding again, and calls arriving during the first one wait for it.
// If the binding throws, the once flag stays unset and the next call runs it again.
void RegisterTouchBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    // Comes first because the binding below names Engine::ScriptBehaviour as its base.
    Engine::RegisterCoreBindings();
    // The strings are the names scripts use, so changing one breaks the scripts that call it,
    // while a C++ member can be renamed if its string stays.
    Bind<TouchEvent>("Lumeko.Modules.Touch.TouchEvent")
        .Base<Engine::ScriptBehaviour>()
        .Method("OnTouchBegan", &TouchEvent::OnTouchBegan, 0)
        .Method("OnTouchMoved", &TouchEvent::OnTouchMoved, 0)
        .Method("OnTouchEnded", &TouchEvent::OnTouchEnded, 0)
        .Method("ForceEndTouch", &TouchEvent::ForceEndTouch, 0)
        .Method("Remove", &TouchEvent::Remove)
        .Method("SetBeganCallback", &TouchEvent::SetBeganCallback)
        .Method("SetMovedCallback", &TouchEvent::SetMovedCallback)
        .Method("SetEndedCallback", &TouchEvent::SetEndedCallback)
        .Method("OnDestroy", &TouchEvent::OnDestroy)
        .Field("isPassEvent", &TouchEvent::isPassEvent)
        .Field("isSleep", &TouchEvent::isSleep)
        .Field("isSwallowTouch", &TouchEvent::isSwallowTouch)
        .Event("callbackBegan", &TouchEvent::callbackBegan)
        .Event("callbackMoved", &TouchEvent::callbackMoved)
        .Event("callbackEnded", &TouchEvent::callbackEnded);
    // Bound with static methods only, so scripts call these on the class and need no instance.
    Bind<TouchManager>("Lumeko.Modules.Touch.TouchManager")
        .StaticMethod("BindTouch", &TouchManager::BindTouch, false)
        .StaticMethod("UnbindTouch", &TouchManager::UnbindTouch)
        .StaticMethod("AwakeTouch", &TouchManager::AwakeTouch)
        .StaticMethod("SleepTouch", &TouchManager::SleepTouch);
  });
}

}  // namespace Lumeko::Modules::Touch
