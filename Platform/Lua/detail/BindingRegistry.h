// The process-wide list of host types with generated bindings, by full name and by C++ type.
//
// Types are registered explicitly, once, by each module's Register<Module>Bindings() (no static
// initializers); register before scripts reach the type. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "Platform/Lua/detail/TypeBinding.h"

namespace Engine::Lua {

class BindingRegistry {
 public:
  static BindingRegistry& Instance();

  // The binding of the C++ type `key` under `fullName`, created on first use. Registering a type
  // under a second name is refused (std::logic_error).
  TypeBinding& Register(const std::string& fullName, const void* key, std::type_index cppType);

  // Ties a binding made from the type registry to the key of its C++ type (see GeneralAccess.h).
  void Rekey(const TypeBinding& type, const void* key);

  const TypeBinding* FindByName(std::string_view fullName) const;
  const TypeBinding* FindByKey(const void* key) const;
  const TypeBinding* FindByType(std::type_index type) const;
  // True when some registered type's full name starts with `prefix` + ".".
  bool IsNamespace(std::string_view prefix) const;
  std::vector<const TypeBinding*> Types() const;

  // Extension methods of every host object (looked up after a type's own members).
  TypeBinding& Universal() { return universal_; }
  const TypeBinding& Universal() const { return universal_; }

 private:
  BindingRegistry() = default;
  std::vector<std::unique_ptr<TypeBinding>> types_;
  std::map<std::string, TypeBinding*, std::less<>> byName_;
  std::unordered_map<const void*, TypeBinding*> byKey_;
  std::unordered_map<std::type_index, TypeBinding*> byType_;
  std::set<std::string, std::less<>> namespaces_;
  TypeBinding universal_;
};

}  // namespace Engine::Lua
