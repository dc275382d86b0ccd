/*
 * Forwards script calls to the single options registry of the debug console: Init starts it, and
 * FromMethod then wraps a callback as an option, adds it and hands it back.
 */
#include "GameEngine/Modules/External/SRDebugger/Runtime/SRDebuggerManager.h"

#include <stdexcept>

#include "Platform/DebugConsole/OptionsRegistry.h"

namespace Lumeko::Modules::SRDebugger {

using Engine::DebugConsole::OptionDefinition;
using Engine::DebugConsole::OptionsRegistry;

void SRDebuggerManager::Init() { OptionsRegistry::Instance().Start(); }

std::shared_ptr<OptionDefinition> SRDebuggerManager::FromMethod(const std::string& name, std::function<void()> callback,
                                                                const std::string& category, int sortPriority) {
  auto& console = OptionsRegistry::Instance();
  // Tested before the option is built, so a call made too early adds nothing to the console.
  if (!console.IsStarted()) throw std::logic_error("the debug console is not started: call SRDebuggerManager.Init first");
  auto option = OptionDefinition::FromMethod(name, std::move(callback), category, sortPriority);
  console.AddOption(option);
  return option;
}

LUMEKO_REFLECT(SRDebuggerManager) {
  using Engine::Reflection::TypeKind;
  r.Name("Lumeko.Modules.SRDebugger.SRDebuggerManager").Kind(TypeKind::StaticClass);
  r.StaticMethod("Init", &SRDebuggerManager::Init);
  // A function pointer does not carry the default arguments of its declaration, so they are
  // repeated here and must be kept equal to those in the header.
  r.StaticMethod("FromMethod", &SRDebuggerManager::FromMethod)
      .Names("name", "callback", "category", "sortPriority")
      .Defaults(std::string("Default"), 0);
}

}  // namespace Lumeko::Modules::SRDebugger
