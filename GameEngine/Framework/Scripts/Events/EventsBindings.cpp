// Script registration of the UI event trigger, its pass modes and its shortcuts.
#include "GameEngine/Framework/Scripts/Events/EventsBindings.h"

#include <mutex>

#include "GameEngine/Framework/Scripts/Events/EventTrigger2dExtensions.h"
#include "GameEngine/Framework/Scripts/Events/UIEventTrigger.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Tween/TweenBindings.h"

namespace Lumeko::Framework::Events {

// The flag makes concurrent callers wait until the first has finished. If registration throws, the
// flag stays unset and the next call tries again.
void RegisterEventsBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    using T = UIEventTrigger;
    // Running this inside the guarded block keeps repeated calls from reaching it again.
    Engine::Tweening::RegisterTweenBindings();
    // The strings are the names scripts use, so changing one breaks scripts even though the C++
    // still compiles.
    Bind<T::PassEventType>("Lumeko.Framework.Events.UIEventTrigger.PassEventType")
        .Value("None", T::PassEventType::None)
        .Value("Point", T::PassEventType::Point)
        .Value("Hierarchy", T::PassEventType::Hierarchy)
        .Value("PointOneByOne", T::PassEventType::PointOneByOne);
    // Scripts can call the handlers directly, and such a call takes the same path as an engine
    // event, callbacks and passing on included. PassType goes through its accessors, while
    // touchLock is a bare field: the trigger overwrites a script's value at the next accepted
    // press or the next release.
    Bind<T>("Lumeko.Framework.Events.UIEventTrigger")
        .Base<Engine::ScriptBehaviour>()
        .Method("OnBeginDrag", &T::OnBeginDrag)
        .Method("OnCancel", &T::OnCancel)
        .Method("OnDeselect", &T::OnDeselect)
        .Method("OnDrag", &T::OnDrag)
        .Method("OnDrop", &T::OnDrop)
        .Method("OnEndDrag", &T::OnEndDrag)
        .Method("OnInitializePotentialDrag", &T::OnInitializePotentialDrag)
        .Method("OnMove", &T::OnMove)
        .Method("OnPointerClick", &T::OnPointerClick)
        .Method("OnPointerDown", &T::OnPointerDown)
        .Method("OnPointerEnter", &T::OnPointerEnter)
        .Method("OnPointerExit", &T::OnPointerExit)
        .Method("OnPointerUp", &T::OnPointerUp)
        .Method("OnScroll", &T::OnScroll)
        .Method("OnSelect", &T::OnSelect)
        .Method("OnSubmit", &T::OnSubmit)
        .Method("OnUpdateSelected", &T::OnUpdateSelected)
        .StaticMethod("Get", &T::Get)
        .Property("PassType", &T::PassType, &T::SetPassType)
        .Field("touchLock", &T::touchLock)
        .Event("onEnter", &T::onEnter)
        .Event("onExit", &T::onExit)
        .Event("onDown", &T::onDown)
        .Event("onUp", &T::onUp)
        .Event("onClick", &T::onClick)
        .Event("onInitializePotentialDrag", &T::onInitializePotentialDrag)
        .Event("onBeginDrag", &T::onBeginDrag)
        .Event("onDrag", &T::onDrag)
        .Event("onEndDrag", &T::onEndDrag)
        .Event("onDrop", &T::onDrop)
        .Event("onScroll", &T::onScroll)
        .Event("onSelect", &T::onSelect)
        .Event("onUpdateSelected", &T::onUpdateSelected)
        .Event("onDeselect", &T::onDeselect)
        .Event("onMove", &T::onMove)
        .Event("onSubmit", &T::onSubmit)
        .Event("onCancel", &T::onCancel);
    // Both shortcuts end in UIEventTrigger::Get, so a script that merely asks for the trigger may
    // add a component to the object. They differ in the receiver: the first extends GameObject,
    // the second Transform, and a null transform gives null.
    Extend<Engine::GameObject>().Extension("OnEventTrigger2d", &EventTrigger2dExtensions::OnEventTrigger2d);
    Extend<Engine::Transform>().Extension("OnUIEventTrigger", &EventTrigger2dExtensions::OnUIEventTrigger);
  });
}

}  // namespace Lumeko::Framework::Events
