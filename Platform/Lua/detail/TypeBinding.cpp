// Member lookup of bindings, the registry, and the error texts of the glue.
#include "Platform/Lua/detail/TypeBinding.h"

#include <stdexcept>

#include "Platform/Lua/ClassBinder.h"
#include "Platform/Lua/detail/Stack.h"

extern "C" {
#include <lauxlib.h>
}

namespace Engine::Lua {

// Keeps the process-wide table of bound host types, finds or creates their named members, and
// composes the error texts that failing calls leave behind. Register stores each new TypeBinding
// in types_, which owns it, and indexes raw pointers to it by key, full name and C++ type; the
// Find methods and the free functions read those indexes. The Set...Error functions only write
// ErrorText(), one string per thread, and RaiseError turns that text into a Lua error as a
// separate, later step.
MemberSet& TypeBinding::Named(std::vector<std::unique_ptr<MemberSet>>& list, std::string_view name) {
  for (auto& m : list)
    if (m->name == name) return *m;
  // The member gets its own heap allocation, so the returned reference stays valid when the list
  // grows.
  list.push_back(std::make_unique<MemberSet>());
  list.back()->name = name;
  return *list.back();
}

Accessor& TypeBinding::Named(std::vector<std::unique_ptr<Accessor>>& list, std::string_view name) {
  for (auto& m : list)
    if (m->name == name) return *m;
  // A new accessor has neither get nor set. Asking for the same name again returns the same
  // object, so the two halves can be filled in separate calls.
  list.push_back(std::make_unique<Accessor>());
  list.back()->name = name;
  return *list.back();
}

// The walk starts at this type, so a type derives from itself. Keys are compared, not binding
// addresses.
bool TypeBinding::DerivesFrom(const void* otherKey) const {
  for (const TypeBinding* t = this; t; t = t->base)
    if (t->key == otherKey) return true;
  return false;
}

std::string& ErrorText() {
  // The next failure on the same thread overwrites the text, so it has to be raised or copied
  // before then.
  thread_local std::string text;
  return text;
}

int RaiseError(lua_State* L) {
  const std::string& text = ErrorText();
  // The explicit length keeps text with embedded zero bytes whole, and Lua makes its own copy.
  lua_pushlstring(L, text.data(), text.size());
  return lua_error(L);
}

BindingRegistry& BindingRegistry::Instance() {
  // It is never deleted, so those pointers hold even while static objects are destroyed at exit.
  static BindingRegistry* registry = new BindingRegistry();  // closures of every environment point into it
  return *registry;
}

// Binding the same key under the same name again returns the existing binding. A key with another
// name, or a name with another key, throws before anything is stored.
TypeBinding& BindingRegistry::Register(const std::string& fullName, const void* key, std::type_index cppType) {
  if (auto it = byKey_.find(key); it != byKey_.end()) {
    if (it->second->reflected)
      throw std::logic_error("host type " + fullName + " bound after scripts reached it through the type registry");
    if (it->second->fullName != fullName)
      throw std::logic_error("host type " + it->second->fullName + " bound again as " + fullName);
    return *it->second;
  }
  if (auto it = byName_.find(fullName); it != byName_.end() && it->second->reflected)
    throw std::logic_error("host type " + fullName + " bound after scripts reached it through the type registry");
  if (byName_.count(fullName)) throw std::logic_error("two host types bound as " + fullName);
  auto t = std::make_unique<TypeBinding>();
  t->fullName = fullName;
  t->key = key;
  t->cppType = cppType;
  TypeBinding* raw = t.get();
  types_.push_back(std::move(t));
  byName_[fullName] = raw;
  byKey_[key] = raw;
  // Unlike the two assignments above, emplace does not replace an entry already there, so a C++
  // type keeps its first binding.
  byType_.emplace(cppType, raw);
  // Records each proper prefix that ends before a dot: "A.B.C" adds "A" and "A.B", but not the
  // full name.
  for (std::size_t dot = fullName.find('.'); dot != std::string::npos; dot = fullName.find('.', dot + 1))
    namespaces_.insert(fullName.substr(0, dot));
  return *raw;
}

void BindingRegistry::Rekey(const TypeBinding& type, const void* key) {
  auto* t = const_cast<TypeBinding*>(&type);
  // A key already in use, by this type or another, leaves everything as it was.
  if (byKey_.count(key)) return;
  // The old entry is erased first because t->key is the only record of the old key. The name and
  // C++ type indexes do not depend on it.
  byKey_.erase(t->key);
  t->key = key;
  byKey_[key] = t;
}

const TypeBinding* BindingRegistry::FindByName(std::string_view fullName) const {
  auto it = byName_.find(fullName);
  return it == byName_.end() ? nullptr : it->second;
}

const TypeBinding* BindingRegistry::FindByKey(const void* key) const {
  auto it = byKey_.find(key);
  return it == byKey_.end() ? nullptr : it->second;
}

const TypeBinding* BindingRegistry::FindByType(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

bool BindingRegistry::IsNamespace(std::string_view prefix) const { return namespaces_.count(prefix) > 0; }

std::vector<const TypeBinding*> BindingRegistry::Types() const {
  std::vector<const TypeBinding*> out;
  for (auto& t : types_) out.push_back(t.get());
  return out;
}

bool IsBoundAs(std::type_index type, std::type_index base) {
  auto& registry = BindingRegistry::Instance();
  const TypeBinding* target = registry.FindByType(base);
  const TypeBinding* mine = registry.FindByType(type);
  // False when either type is unbound, true when both are the same bound type.
  return target && mine && mine->DerivesFrom(target->key);
}

std::uint64_t BoundInstanceId(std::type_index type, void* object) {
  const TypeBinding* bound = BindingRegistry::Instance().FindByType(type);
  return bound && bound->instanceId ? bound->instanceId(object) : 0;
}

namespace detail {

std::size_t ListIndex(std::size_t size, std::int64_t i, bool end) {
  // The sign is tested before the cast, which would turn -1 into a huge index. With size 3, index
  // 3 passes only when end is true, as for an insert position.
  if (i < 0 || static_cast<std::size_t>(i) > size || (!end && static_cast<std::size_t>(i) == size))
    throw std::out_of_range("index out of range");
  return static_cast<std::size_t>(i);
}

const char* TypeNameAt(lua_State* L, int idx) {
  if (Box* b = ToBox(L, idx)) {
    if (!BoxAlive(b)) {
      // The caller gets a bare pointer, so the composed text needs storage that outlives this
      // call. It holds until the next destroyed object is named on this thread.
      thread_local std::string text;
      text = "destroyed " + b->type->fullName;
      return text.c_str();
    }
    return b->type->fullName.c_str();
  }
  return luaL_typename(L, idx);
}

void SetArgError(lua_State* L, const std::string* name, int index, const char* expected) {
  ErrorText() = "bad argument #" + std::to_string(index) + " to '" + (name ? *name : std::string("?")) + "' (" +
                expected + " expected, got " + TypeNameAt(L, index) + ")";
}

void SetCountError(const std::string* name, int got, int min, int max) {
  // Equal bounds give one number, such as "2"; bounds 1 and 3 give "1 to 3".
  std::string want = min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
  ErrorText() = "wrong number of arguments to '" + (name ? *name : std::string("?")) + "' (" + want +
                " expected, got " + std::to_string(got < 0 ? 0 : got) + ")";
}

void SetHostError(const std::exception& e) {
  // The text is copied out of the exception, which may die before the error is raised.
  if (auto* le = dynamic_cast<const LuaException*>(&e); le && !le->StackTrace().empty())
    ErrorText() = std::string(le->what()) + "\n" + le->StackTrace();
  else
    ErrorText() = e.what();
}

void SetUnknownError() { ErrorText() = "unknown host exception"; }

int RaiseCollected(lua_State* L) {
  return luaL_error(L, "a host function was called after the garbage collector had finalized it");
}

void SetDestroyedError(lua_State* L, int index) {
  Box* b = ToBox(L, index);
  ErrorText() = "the " + (b ? b->type->fullName : std::string("object")) + " at argument #" + std::to_string(index) +
                " has been destroyed";
}

}  // namespace detail
}  // namespace Engine::Lua
