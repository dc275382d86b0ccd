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
#include <new>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "Platform/Reflection/Type.h"

struct lua_State;

namespace Engine::Lua {

struct TypeBinding;

enum class TypeKind { Class, Value, Enum, StaticClass, Delegate };

// How one parameter of a bound callable crosses; the kinds with no type of their own are converted by
// code compiled once (BoundCall.cpp), the rest through their type's conversion (ArgCodec).
enum class ArgKind : std::uint8_t {
  State,       // lua_State* or ScriptContext: the calling state, no script argument
  Any,         // AnyArg: any script value, ignored
  Bool,
  Integer,     // integral types, as a 64-bit integer
  Number,      // floating types, as a double
  Enum,        // as a 64-bit integer
  Text,        // std::string, std::string_view: a view of the Lua string
  ObjectPtr,   // T* of a class: nil is null, a destroyed engine object is null
  ObjectRef,   // T& of a class: a live object
  ObjectCopy,  // a class taken by value: a copy of a live object
  Value,       // a value type, by value or by reference (the script's userdata itself)
  Converted,   // anything else, through its ArgCodec
  Out,         // a non-const reference to a by-value type: no script argument, returned after the call
};

// The storage of one parameter while a bound callable runs: a number, a pointer or a view for the
// built-in kinds, the converted object itself for Converted and Out (destroyed after the call).
struct alignas(16) ArgSlot {
  static constexpr std::size_t kSize = 64;
  unsigned char bytes[kSize];
  template <class T>
  T& As() {
    return *std::launder(reinterpret_cast<T*>(bytes));
  }
  template <class T>
  void Put(T v) {
    new (bytes) T(v);
  }
};

// The conversion of a parameter type with no built-in kind (instantiated once per type).
struct ArgCodec {
  int (*match)(lua_State* L, int idx) = nullptr;  // 0 no fit, 1 loose, 2 by conversion, 3 exact
  void (*get)(lua_State* L, int idx, void* slot) = nullptr;  // builds the value in the slot
  void (*make)(void* slot) = nullptr;  // builds an empty value (out parameters)
  void (*destroy)(void* slot) = nullptr;
};

struct ArgInfo {
  ArgKind kind = ArgKind::Any;
  bool checkedWhileConverted = false;  // numbers taken by value: their check is the conversion itself
  const void* key = nullptr;           // object and value kinds: TypeKey<T>()
  const ArgCodec* codec = nullptr;     // Converted and Out
  const char* (*name)() = nullptr;     // the expected type in error texts (null: the bound type of key)
};

// The parameters of a bound callable, in order (script arguments and the others).
struct Signature {
  const ArgInfo* args = nullptr;
  int count = 0;
  int scriptArgs = 0;  // parameters that take a script argument
};

// The value a missing trailing argument takes: the built-in kinds' slot contents (`small`, pointing into
// `held` for texts and objects), or the held object Converted kinds copy with `copy`.
struct DefaultArg {
  alignas(8) unsigned char small[16] = {};
  std::shared_ptr<void> held;
  void (*copy)(void* slot, const void* held) = nullptr;
};

// One callable bound under a name (a method, a static, an extension, a constructor or a metamethod).
struct Overload {
  const std::string* name = nullptr;
  // Score of the arguments at first..top (higher fits better), or -1 when they do not fit.
  int (*match)(lua_State* L, const Overload& o, int first) = nullptr;
  // Converts, calls, pushes results; -1 with ErrorText() set on failure. Never raises a Lua error.
  int (*call)(lua_State* L, const Overload& o, int first) = nullptr;
  // The same as a lua_CFunction with this overload as upvalue 1 (the fast path of a lone overload).
  int (*direct)(lua_State* L) = nullptr;

  // A bound callable: its parameters, and the step that calls it with the converted arguments and
  // pushes its results (instantiated once per signature, or per callable object).
  const Signature* sig = nullptr;
  int (*invoke)(lua_State* L, const Overload& o, ArgSlot* args) = nullptr;
  alignas(8) unsigned char fn[16] = {};  // a function or member pointer (kept in 8-aligned Lua userdata)
  std::vector<DefaultArg> defaults;       // for the last defaults.size() script arguments

  std::shared_ptr<void> data;  // a callable object, or what an overload made otherwise needs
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

  static MemberSet& Named(std::vector<std::unique_ptr<MemberSet>>& list, std::string_view name);
  static Accessor& Named(std::vector<std::unique_ptr<Accessor>>& list, std::string_view name);
  bool DerivesFrom(const void* otherKey) const;
};

// The error text of the last failed thunk on this thread.
std::string& ErrorText();
// Pushes ErrorText() and raises it as a Lua error (call with no C++ object alive in the caller's frame).
int RaiseError(lua_State* L);

// A unique address per host type, usable across static libraries and in constant expressions.
template <class T>
inline char kTypeTag = 0;
template <class T>
constexpr const void* TypeKey() {
  return &kTypeTag<T>;
}

}  // namespace Engine::Lua
