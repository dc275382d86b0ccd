// The run-time description of one host type as scripts see it, filled by ClassBinder and read by every
// environment when a script first reaches the type.
//
// Invariants:
//  - A TypeBinding and its members never move or die once registered (environments keep raw pointers
//    to them in closures); members added after an environment built the type's tables are not seen
//    by that environment.
//  - Every thunk follows the glue's error rule: it returns a result count, or -1 after storing the
//    error text (ErrorText()), and the caller raises the Lua error only after its C++ objects are gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "Platform/Reflection/Type.h"

struct lua_State;

namespace Engine::Lua {

struct TypeBinding;

enum class TypeKind { Class, Value, Enum, StaticClass, Delegate };

// One callable bound under a name (a method, a static, an extension, a constructor or a metamethod).
struct Overload {
  const std::string* name = nullptr;
  // Score of the arguments at first..top (higher fits better), or -1 when they do not fit.
  int (*match)(lua_State* L, const Overload& o, int first) = nullptr;
  // Converts, calls, pushes results; -1 with ErrorText() set on failure. Never raises a Lua error.
  int (*call)(lua_State* L, const Overload& o, int first) = nullptr;
  // The same as a lua_CFunction with this overload as upvalue 1 (the fast path of a lone overload).
  int (*direct)(lua_State* L) = nullptr;
  std::shared_ptr<void> data;  // the bound callable and its default arguments
  int minArgs = 0, maxArgs = 0;  // script-side argument counts
};

struct MemberSet {
  std::string name;
  std::vector<std::unique_ptr<Overload>> overloads;
};

// A property or field (also an indexer): `get` is called with the object at index 1 (nothing for
// statics; the key at 2 for indexers), `set` with the object (or nothing), [the key,] the value. Either
// may be null: write-only and read-only members.
struct Accessor {
  std::string name;
  std::unique_ptr<Overload> get, set;
};

struct TypeBinding {
  std::string fullName;  // "Lumeko.Modules.Audio.AudioManager"; nested types "Outer.Inner"
  TypeKind kind = TypeKind::Class;
  const void* key = nullptr;  // TypeKey<T>()
  std::type_index cppType = typeid(void);
  const TypeBinding* base = nullptr;
  void* (*toBase)(void*) = nullptr;  // object pointer as this type -> as base
  std::uint64_t (*instanceId)(void*) = nullptr;  // engine objects: their instance id

  // Value types live inside their userdata.
  std::size_t valueSize = 0;
  void (*copyValue)(void* dst, const void* src) = nullptr;  // placement copy
  void (*destroyValue)(void* p) = nullptr;  // placement destroy (value types, objects built in userdata)

  // Instance methods, extension methods and events (an event is the method `name(op, handler)`).
  std::vector<std::unique_ptr<MemberSet>> methods;
  std::vector<std::unique_ptr<MemberSet>> statics;  // static methods and static events
  std::vector<std::unique_ptr<MemberSet>> metas;    // "__add", "__eq", ...
  std::vector<std::unique_ptr<Accessor>> properties;  // properties and fields
  std::vector<std::unique_ptr<Accessor>> staticProperties;
  MemberSet constructors;
  std::vector<std::pair<std::string, std::int64_t>> enumValues;
  Accessor indexer;     // integer keys, 0-based as the host indexes
  Accessor keyIndexer;  // text keys of dictionaries
  std::unique_ptr<Overload> length;    // __len
  std::unique_ptr<Overload> toString;  // __tostring
  // Set on bindings made from the type registry (GeneralAccess.h): the registry type they show.
  Reflection::Type reflected;
  // Publishes the bound C++ type in the type registry (see RegistryTypeOf).
  void (*describe)() = nullptr;

  static MemberSet& Named(std::vector<std::unique_ptr<MemberSet>>& list, const std::string& name);
  static Accessor& Named(std::vector<std::unique_ptr<Accessor>>& list, const std::string& name);
  bool DerivesFrom(const void* otherKey) const;
};

// The error text of the last failed thunk on this thread.
std::string& ErrorText();
// Pushes ErrorText() and raises it as a Lua error (call with no C++ object alive in the caller's frame).
int RaiseError(lua_State* L);

// A unique address per host type, usable across static libraries.
template <class T>
const void* TypeKey() {
  static const char tag = 0;
  return &tag;
}

}  // namespace Engine::Lua
