// The script-visible members of the debug console's facade; the option definitions it returns are opaque.
#include "GameEngine/Modules/External/SRDebugger/Runtime/SRDebuggerBindings.h"

#include <mutex>

#include "GameEngine/Modules/External/SRDebugger/Runtime/SRDebuggerManager.h"
#include "Platform/Lua/ClassBinder.h"

namespace Lumeko::Modules::SRDebugger {

void RegisterSRDebuggerBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    Bind<Engine::DebugConsole::OptionDefinition>("Engine.DebugConsole.OptionDefinition");
    Bind<SRDebuggerManager>("Lumeko.Modules.SRDebugger.SRDebuggerManager")
        .StaticMethod("Init", &SRDebuggerManager::Init)
        .StaticMethod("FromMethod", &SRDebuggerManager::FromMethod, std::string("Default"), 0);
  });
}

}  // namespace Lumeko::Modules::SRDebugger
