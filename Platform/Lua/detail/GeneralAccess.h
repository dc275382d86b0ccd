// Registry types without generated bindings, reached by scripts through bindings made on first use from
// their registered members (boxed calls through the type registry).
//
// Invariants:
//  - A generated binding always wins: these functions return it when the type has one.
//  - A made binding shows the script-visible public members (methods with overloads, defaults and out
//    parameters, properties, fields, constructors, enum constants); it is registered in the
//    BindingRegistry under the type's full name and never changes after it is made.
//  - Main thread only, like the rest of the registry of bindings.
#pragma once

#include <string_view>
#include <typeindex>

#include "Platform/Lua/detail/TypeBinding.h"
#include "Platform/Reflection/Type.h"

namespace Engine::Lua {

// The binding scripts see for a registry type; null for a null, built-in, container or delegate type.
const TypeBinding* BindingForType(Reflection::Type type);
// The same by C++ type (when it is registered); `key` (TypeKey<T>()) ties the binding to that C++ type.
const TypeBinding* BindingForCppType(std::type_index cppType, const void* key = nullptr);
// The type registry's type of a binding's C++ type, published first when it is not there yet.
Reflection::Type RegistryTypeOf(const TypeBinding& binding);
// The same by full name (bound types first, then the type registry).
const TypeBinding* BindingForName(std::string_view fullName);
// True when a bound or registered type's full name starts with `prefix` + ".".
bool IsTypeNamespace(std::string_view prefix);

}  // namespace Engine::Lua
