// Script registration of the language helper; its locale-change event takes script functions as handlers.
#include "GameEngine/Modules/Internal/Localization/Runtime/LocalizationBindings.h"

#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/EventHandler.h"
#include "GameEngine/Modules/Internal/Localization/Runtime/LocalizationHelper.h"
#include "Platform/Lua/ClassBinder.h"

namespace Lumeko::Modules::Localization {

namespace {
using ScriptHandler = Engine::Delegate<void(std::optional<std::string>)>;
}  // namespace

void RegisterLocalizationBindings() {
  static std::once_flag once;
  // Bindings are added under the flag, so concurrent callers wait for the first one to finish. If
  // it throws, the flag stays unset and a later call tries again.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    using LH = LocalizationHelper;
    // SetSelectedCode is overloaded, so a cast must name each version before its address can be
    // taken. Both are bound under one script name, one taking a code and the other a
    // system-language number.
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
          // Adding and removing each build a fresh EventHandler from the script function. Removal
          // searches by equality, so it takes effect only when the two compare equal. Any operator
          // other than the two, such as "add", throws and leaves the subscriptions as they were.
          if (op == "+") LH::AddSelectedLocaleChanged(EventListener::EventHandler::Of(h));
          else if (op == "-") LH::RemoveSelectedLocaleChanged(EventListener::EventHandler::Of(h));
          else throw std::invalid_argument("an event takes \"+\" or \"-\", not \"" + op + "\"");
        });
  });
}

}  // namespace Lumeko::Modules::Localization
