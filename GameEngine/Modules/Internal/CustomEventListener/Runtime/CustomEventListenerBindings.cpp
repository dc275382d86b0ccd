// Script registration of the event bus. A script function is one handler: the same function removes it.
#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListenerBindings.h"

#include <mutex>
#include <optional>
#include <string>

#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListener.h"
#include "Platform/Lua/ClassBinder.h"

namespace Lumeko::Modules::EventListener {

namespace {
using ScriptHandler = Engine::Delegate<void(std::optional<std::string>)>;
}  // namespace

// The lambdas convert script values to the types CustomEventListener takes; EventHandler::Of turns
// the script function into a handler identified by the callable's target pointer, with 0 as the
// function number.
void RegisterCustomEventListenerBindings() {
  static std::once_flag once;
  // If the registration throws, call_once leaves the flag unset, so a later call runs the whole
  // lambda again.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    using CEL = CustomEventListener;
    // The values after a lambda are its trailing defaults. A script that calls RemoveEventListener
    // with only an event name thus passes an empty delegate, which Of turns into the null handler,
    // and removes the whole entry in "Local", not one function.
    Bind<CEL>("Lumeko.Modules.EventListener.CustomEventListener")
        .StaticMethod("AddEventListener",
                      [](const std::string& e, ScriptHandler h, bool global) { CEL::AddEventListener(e, EventHandler::Of(h), global); },
                      false)
        .StaticMethod("AddEventListener",
                      [](const std::string& g, const std::string& e, ScriptHandler h) { CEL::AddEventListener(g, e, EventHandler::Of(h)); })
        .StaticMethod("RemoveEventListener",
                      [](const std::string& e, ScriptHandler h, bool global) { CEL::RemoveEventListener(e, EventHandler::Of(h), global); },
                      ScriptHandler(), false)
        .StaticMethod("RemoveEventListener",
                      [](const std::string& g, const std::string& e, ScriptHandler h) {
                        // Wraps the function anew; removal still matches because handlers compare
                        // the target pointer and never the wrapped callable.
                        CEL::RemoveEventListener(g, e, EventHandler::Of(h));
                      })
        .StaticMethod("HasEventListener", [](const std::string& e) { return CEL::HasEventListener(e); })
        .StaticMethod("DispatchEvent", [](const std::string& e, std::optional<std::string> a) { CEL::DispatchEvent(e, a); },
                      std::optional<std::string>())
        .StaticMethod("DispatchEvent",
                      [](const std::string& g, const std::string& e, std::optional<std::string> a) { CEL::DispatchEvent(g, e, a); })
        .StaticMethod("Clear", &CEL::Clear, false);
  });
}

}  // namespace Lumeko::Modules::EventListener
