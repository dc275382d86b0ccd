// The process-wide type registry: types by full name and the registered modules ("loaded assemblies").
//
// Invariants:
//  - Types register themselves on first use (TypeOf<T>()); a lookup by name sees every registered type,
//    and first runs the listers of the modules not yet listed, so a module's types are found by name
//    once its RegisterTypes() has added the module.
//  - A module's lister runs until it succeeds once; its types then belong to that module. A lister that
//    fails is reported to the caller of ModuleTypes and tried again on the next call.
//  - All of this is thread-safe.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Reflection/Type.h"

namespace Engine::Reflection {

struct ModuleInfo {
  std::string name;      // simple name, e.g. "Lumeko.Core"
  std::string fullName;  // "Lumeko.Core, Version=1.0.0"
};

class Registry {
 public:
  using Lister = std::function<std::vector<Type>()>;

  // Adds a module once (a later call with the same name does nothing and returns false).
  static bool AddModule(std::string name, Lister lister, std::string version = "1.0.0");
  // Registered modules in the order added; "System" (the built-in scalars) comes first.
  static std::vector<ModuleInfo> Modules();
  // The types of one module, in its lister's order; the lister's failure propagates.
  static std::vector<Type> ModuleTypes(std::string_view moduleName);
  // The type with this full name, or a null Type.
  static Type Find(std::string_view fullName);
  // Every registered type, in registration order.
  static std::vector<Type> AllTypes();
};

}  // namespace Engine::Reflection
