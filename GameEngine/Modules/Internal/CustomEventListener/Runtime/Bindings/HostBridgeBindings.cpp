// Script registration of the host bridge's script-facing types: the event bus, the language helper and
// the host persistence calls. A script function is one handler: the same function removes it.
// GCC 12 at -O2 reports the (text, handler) argument tuple of the binding thunks as maybe uninitialized;
// every element is constructed from the Lua stack before use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Framework/Scripts/ExtensionMethods/ScriptSurface.h"
#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListener.h"
#include "GameEngine/Modules/Internal/Localization/Runtime/LocalizationHelper.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DataHelper/GamePersistHelper.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/Bindings/HostValues.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Modules::EventListener {

namespace {

using ScriptHandler = Engine::Delegate<void(std::optional<std::string>)>;

// The handler's identity is the callable's target, which one script function always gives.
EventHandler FromScript(const ScriptHandler& h) {
  // An empty script handler must stay empty, because the bus gives that a meaning: adding it does
  // nothing, and removing it drops all handlers of the event.
  if (!h) return {};
  // Each call wraps the function in a new lambda, so the lambda can't serve for comparison; the
  // target pointer does. Id 0 keeps script handlers apart from those of EventHandler::Make, whose
  // ids start at 1. The lambda holds its own copy of h, as the argument is gone by the time an
  // event runs.
  return EventHandler(h.GetTarget().get(), 0, [h](const EventArg& arg) { h(arg); });
}

}  // namespace

void RegisterHostBridgeBindings() {
  static std::once_flag once;
  // Later calls do nothing, and concurrent callers wait until the first has finished. If a binding
  // throws, the flag stays unset and the next call tries again.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    using CEL = CustomEventListener;
    // Names bound twice are overloads: one form takes an event name and a flag that picks the
    // global or the local group, the other takes a group name first. The trailing values after a
    // lambda are the defaults of its last parameters. Thus a script that calls RemoveEventListener
    // with just an event name passes an empty handler and false, which drops all of that event's
    // handlers in the local group. DispatchEvent without an argument sends an empty optional.
    Bind<CEL>("Lumeko.Modules.EventListener.CustomEventListener")
        .StaticMethod("AddEventListener",
                      [](const std::string& e, ScriptHandler h, bool global) { CEL::AddEventListener(e, FromScript(h), global); },
                      false)
        .StaticMethod("AddEventListener",
                      [](const std::string& g, const std::string& e, ScriptHandler h) { CEL::AddEventListener(g, e, FromScript(h)); })
        .StaticMethod("RemoveEventListener",
                      [](const std::string& e, ScriptHandler h, bool global) { CEL::RemoveEventListener(e, FromScript(h), global); },
                      ScriptHandler(), false)
        .StaticMethod("RemoveEventListener",
                      [](const std::string& g, const std::string& e, ScriptHandler h) {
                        // This form has no defaults, so the group, the event and the handler are
                        // all the caller's to give.
                        CEL::RemoveEventListener(g, e, FromScript(h));
                      })
        .StaticMethod("HasEventListener", [](const std::string& e) { return CEL::HasEventListener(e); })
        .StaticMethod("DispatchEvent", [](const std::string& e, std::optional<std::string> a) { CEL::DispatchEvent(e, a); },
                      std::optional<std::string>())
        .StaticMethod("DispatchEvent",
                      [](const std::string& g, const std::string& e, std::optional<std::string> a) { CEL::DispatchEvent(g, e, a); })
        .StaticMethod("Clear", &CEL::Clear, false);

    using LH = Localization::LocalizationHelper;
    // SetSelectedCode is overloaded by text and by int, and the address of an overloaded function
    // is ambiguous, so the casts pick one version for each binding. A changed signature in
    // LocalizationHelper must be matched in these casts.
    Bind<LH>("Lumeko.Modules.Localization.LocalizationHelper")
        .StaticMethod("InitGameLanguage", &LH::InitGameLanguage)
        .StaticMethod("GetAssetsPathFiles", &LH::GetAssetsPathFiles)
        .StaticMethod("FormatCode", &LH::FormatCode)
        .StaticMethod("UnFormatCode", &LH::UnFormatCode)
        .StaticMethod("SetSelectedCode", static_cast<void (*)(const std::string&)>(&LH::SetSelectedCode))
        .StaticMethod("SetSelectedCode", static_cast<void (*)(int)>(&LH::SetSelectedCode))
        .StaticMethod("GetSelectedCode", &LH::GetSelectedCode)
        .StaticMethod("GetSystemLanguageCultureCode", &LH::GetSystemLanguageCultureCode)
        .StaticField("Code", &LH::Code)
        // The static event as scripts use it: CS...LocalizationHelper.OnSelectedLocaleChanged("+", f).
        .StaticMethod("OnSelectedLocaleChanged", [](const std::string& op, ScriptHandler h) {
          // Removal works although FromScript builds a new handler each time, because the same
          // script function gives the same target. Any other operator throws, so a typing error in
          // a script doesn't pass unnoticed.
          if (op == "+") LH::AddSelectedLocaleChanged(FromScript(h));
          else if (op == "-") LH::RemoveSelectedLocaleChanged(FromScript(h));
          else throw std::invalid_argument("an event takes \"+\" or \"-\", not \"" + op + "\"");
        });

    using GP = Data::GamePersistHelper;
    // The argument list of CallStatic defaults to an empty one, so a script may pass the method
    // name alone. platformSystemClass gives scripts a boolean that tells whether the class is
    // present, not the class itself.
    Bind<GP>("Lumeko.Modules.Data.GamePersistHelper")
        .StaticMethod("CallStatic", [](const std::string& m, std::vector<Engine::Reflection::Value> args) {
          // Script values are turned into host values before the call; the typed CallStaticFor
          // functions are bound directly and do without this step.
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

}  // namespace Lumeko::Modules::EventListener
