// Handles into an environment (values, tables, functions) and the protected calls from the host into Lua.
#include "Platform/Lua/LuaValue.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "Platform/Async/MainLoop.h"
#include "Platform/Log/Debug.h"
#include "Platform/Lua/LuaFunction.h"
#include "Platform/Lua/LuaTable.h"
#include "Platform/Lua/detail/BindingFrame.h"
#include "Platform/Lua/detail/Stack.h"

extern "C" {
#include <lauxlib.h>
}

namespace Engine::Lua {

// ---- LuaValue ----

LuaValue::LuaValue(const LuaValue& other) { *this = other; }

// The registry slot changes hands, so the live function count stays the same. The source is
// emptied so that its destructor releases nothing.
LuaValue::LuaValue(LuaValue&& other) noexcept
    : core_(std::move(other.core_)), ref_(other.ref_), type_(other.type_), counted_(other.counted_) {
  other.ref_ = LUA_NOREF;
  other.type_ = LUA_TNONE;
  other.counted_ = false;
}

// Each handle owns a registry slot of its own, so copies can be released in any order. A copy made
// after the environment closed keeps the core and the type but refers to nothing.
LuaValue& LuaValue::operator=(const LuaValue& other) {
  if (this == &other) return *this;
  Release();
  core_ = other.core_;
  type_ = other.type_;
  if (other.ref_ >= 0 && core_ && core_->IsOpen()) {
    // Taking a new reference uses the Lua stack, which belongs to the owner thread.
    if (!core_->OnOwnerThread()) {
      Debug::LogError("a Lua handle was copied on another thread; the copy is empty");
      type_ = LUA_TNONE;
      return *this;
    }
    lua_State* L = core_->L.load();
    lua_rawgeti(L, LUA_REGISTRYINDEX, other.ref_);
    ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
    counted_ = other.counted_;
    if (counted_) ++core_->liveFunctions;
  }
  return *this;
}

LuaValue& LuaValue::operator=(LuaValue&& other) noexcept {
  if (this == &other) return *this;
  Release();
  core_ = std::move(other.core_);
  ref_ = other.ref_;
  type_ = other.type_;
  counted_ = other.counted_;
  other.ref_ = LUA_NOREF;
  other.type_ = LUA_TNONE;
  other.counted_ = false;
  return *this;
}

LuaValue::~LuaValue() { Release(); }

// The count goes down even when the environment is already closed, while the registry is touched
// only when it is open. The type and the core are left as they were.
void LuaValue::Release() {
  if (ref_ >= 0 && core_) {
    if (core_->IsOpen()) core_->Unref(ref_);
    if (counted_) --core_->liveFunctions;
  }
  ref_ = LUA_NOREF;
  counted_ = false;
}

// Nil takes no registry slot: the handle records the type only, and Push later produces nil for
// it. Other values are copied to the top first because luaL_ref pops what it stores.
void LuaValue::Assign(lua_State* L, int index, bool counted) {
  Release();
  EnvCore* core = EnvCore::From(L);
  core_ = core ? core->shared_from_this() : nullptr;
  type_ = lua_type(L, index);
  if (!core_ || type_ == LUA_TNIL || type_ == LUA_TNONE) return;
  lua_pushvalue(L, index);
  ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
  counted_ = counted;
  if (counted_) ++core_->liveFunctions;
}

LuaValue LuaValue::FromStack(lua_State* L, int index) {
  LuaValue v;
  v.Assign(L, index);
  return v;
}

const char* LuaValue::TypeName() const { return type_ == LUA_TNONE ? "no value" : lua_typename(nullptr, type_); }

// An empty handle gives null silently; only a handle whose environment was disposed logs, with
// `what` naming the operation.
lua_State* LuaValue::StateFor(const char* what) const {
  if (!core_) return nullptr;
  lua_State* L = core_->L.load();
  if (!L) Debug::LogError(std::string(what) + ": the Lua environment of this handle has been disposed");
  return L;
}

// Pushes exactly one value in every case, nil for an empty or closed handle, so callers can count
// on their stack offsets.
void LuaValue::Push(lua_State* L) const {
  if (ref_ >= 0 && core_ && core_->IsOpen()) lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  else lua_pushnil(L);
}

// The address serves as an identity only. Lua has none for numbers and booleans, so they give null
// as empty handles do.
const void* LuaValue::Pointer() const {
  if (ref_ < 0 || !core_ || !core_->IsOpen()) return nullptr;
  lua_State* L = core_->L.load();
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  const void* p = lua_topointer(L, -1);
  lua_pop(L, 1);
  return p;
}

// Compares without calling __eq. Two nil handles of one environment are equal through their equal
// `ref_`, with no need for the state. Once the environment is closed, handles that still hold a
// reference compare as different.
bool operator==(const LuaValue& a, const LuaValue& b) {
  if (a.core_ != b.core_ || a.type_ != b.type_) return false;
  if (a.ref_ < 0 || b.ref_ < 0) return a.ref_ == b.ref_;
  lua_State* L = a.core_ && a.core_->IsOpen() ? a.core_->L.load() : nullptr;
  if (!L) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, a.ref_);
  lua_rawgeti(L, LUA_REGISTRYINDEX, b.ref_);
  bool eq = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return eq;
}

// ---- LuaTable, LuaFunction ----

LuaTable LuaTable::FromStack(lua_State* L, int index) {
  LuaTable t;
  if (lua_type(L, index) == LUA_TTABLE) t.Assign(L, index);
  return t;
}

// Moves the reference instead of taking a second one. When the value is not a table the result is
// empty and `value` keeps what it held.
LuaTable LuaTable::Take(LuaValue&& value) {
  LuaTable t;
  if (value.Type() == LUA_TTABLE) static_cast<LuaValue&>(t) = std::move(value);
  return t;
}

// The raw length ignores __len, and for a table with holes it may be any border, as with Lua's own
// `#`.
std::size_t LuaTable::Length() const {
  lua_State* L = StateFor("LuaTable.Length");
  if (!L) return 0;
  Push(L);
  std::size_t n = lua_rawlen(L, -1);
  lua_pop(L, 1);
  return n;
}

// An empty `meta` pushes nil, which removes the current metatable.
void LuaTable::SetMetaTable(const LuaTable& meta) {
  lua_State* L = StateFor("LuaTable.SetMetaTable");
  if (!L) return;
  Push(L);
  meta.Push(L);
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
}

LuaTable LuaTable::GetMetaTable() const {
  lua_State* L = StateFor("LuaTable.GetMetaTable");
  if (!L) return {};
  Push(L);
  LuaTable meta;
  // Nothing is pushed when there is no metatable, so the extra pop belongs inside this branch. A
  // __metatable field is not consulted.
  if (lua_getmetatable(L, -1)) {
    meta = LuaTable::FromStack(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return meta;
}

// The pairs are collected before the first callback, so `fn` may add or remove keys, which would
// upset lua_next during a traversal. Such changes do not show up in this pass. The stack is
// already balanced if `fn` throws.
void LuaTable::ForEach(const std::function<void(const LuaValue& key, const LuaValue& value)>& fn) const {
  lua_State* L = StateFor("LuaTable.ForEach");
  if (!L) return;
  std::vector<std::pair<LuaValue, LuaValue>> items;
  Push(L);
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    items.emplace_back(LuaValue::FromStack(L, -2), LuaValue::FromStack(L, -1));
    // Only the value is popped; the key stays on top because lua_next needs it to find the
    // following entry.
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  for (auto& [k, v] : items) fn(k, v);
}

LuaFunction LuaFunction::FromStack(lua_State* L, int index) {
  LuaFunction f;
  if (lua_type(L, index) == LUA_TFUNCTION) f.Assign(L, index, true);
  return f;
}

// ---- protected calls ----

namespace detail {

// Expects the table at index 1 and the key on top. As a C function it can be run under a protected
// call, which catches errors from an __index metamethod.
int TableGetHelper(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}

int TableSetHelper(lua_State* L) {
  lua_settable(L, 1);
  return 0;
}

// Error objects that are not text go through __tostring if that yields a string; otherwise
// error({}) reads "(error object is a table value)". Level 1 starts the trace at the function that
// raised, leaving out this handler.
int Traceback(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (!msg) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) msg = lua_tostring(L, -1);
    else msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  luaL_traceback(L, L, msg, 1);
  return 1;
}

void InstallTraceback(lua_State* L) {
  lua_settop(L, 0);
  lua_pushcfunction(L, &Traceback);  // stays at index 1 for every protected call from the host
}

// The last marker is used, so a message that already contains an inner traceback keeps it.
// "a.lua:3: boom\nstack traceback:\n\t..." gives the message "a.lua:3: boom" and a trace that
// starts at "stack traceback:", without the newline.
static LuaException SplitError(const char* text) {
  std::string all = text ? text : "unknown Lua error";
  const std::string marker = "\nstack traceback:";
  std::size_t at = all.rfind(marker);
  if (at == std::string::npos) return LuaException(all);
  return LuaException(all.substr(0, at), all.substr(at + 1));
}

// On the main stack the handler is already at index 1: with top 3 the function goes to 4 and
// nothing is pushed. Inside a function called from Lua, index 1 is an argument, so the handler is
// pushed at 4, the function goes to 5, and 3 is restored afterwards.
CallFrame CallBase(lua_State* L) {
  int top = lua_gettop(L);
  if (lua_tocfunction(L, 1) == &Traceback) return {top + 1, 1, top};
  lua_pushcfunction(L, &Traceback);
  return {top + 2, top + 1, top};
}

void ThrowCallError(lua_State* L, const CallFrame& f) {
  // The text is copied into the exception before the stack is cut, since Lua may collect the
  // string once nothing refers to it.
  LuaException e = SplitError(lua_tostring(L, -1));
  lua_settop(L, f.restore);
  throw e;
}

// On success the results lie where the function was and the caller restores the stack; on failure
// the stack is restored before the throw.
void ProtectedCall(lua_State* L, const CallFrame& f, int nargs, int nresults) {
  if (GluePcall(L, nargs, nresults, f.handler) != LUA_OK) ThrowCallError(L, f);
}

void ThrowConversion(lua_State* L, int idx, const char* expected) {
  throw LuaException(std::string("cannot convert a Lua ") + TypeNameAt(L, idx) + " to " + expected);
}

void LogClosedCallable() {
  Debug::LogWarning("a script function was called after its Lua environment was disposed; the call does nothing");
}

// Being open is tested before the thread, so a closed environment gives a warning and no call from
// whichever thread asks.
AsideCall AsideOf(const EnvCore* core) {
  if (!core || !core->IsOpen()) {
    LogClosedCallable();
    return AsideCall::Closed;
  }
  return core->OnOwnerThread() ? AsideCall::Run : AsideCall::OtherThread;
}

void ThrowResultFromOtherThread() {
  throw std::logic_error("a script function with a result was called from another thread");
}

void PostCall(void* state, void (*destroy)(void*), void (*run)(void*)) {
  // Ownership is taken before posting, so `destroy` runs whether the task is executed, discarded
  // or never queued. A shared pointer also keeps the lambda copyable.
  std::shared_ptr<void> held(state, destroy);
  Async::MainLoop::Instance().Post([held = std::move(held), run] { run(held.get()); });
}

std::shared_ptr<const void> MakeScriptTarget(const LuaFunction& f, void* target, void (*destroy)(void*),
                                            const void* asTarget, std::shared_ptr<const DelegateSource>* source,
                                            EnvCore** core, int* ref, std::weak_ptr<const void>* self) {
  std::shared_ptr<void> owner(target, destroy);  // first: a failure below frees the target
  auto bridge = std::make_shared<const FunctionBridge>(f);
  *core = bridge->fn.Core().get();
  *ref = bridge->fn.Reference();  // the bridge's own reference: a copy takes a new one
  *source = std::move(bridge);
  // Shares the count of `owner` but points at `asTarget`, so the last release destroys the whole
  // target. `*self` is weak and adds no ownership.
  std::shared_ptr<const void> made(owner, asTarget);
  *self = made;
  return made;
}

// While a callable made for this function and signature is alive, the same one is returned. One
// built by MakeScriptTarget holds a reference to its function, so Lua cannot reuse that address
// while the entry is live.
std::shared_ptr<const void> CallableFor(lua_State* L, int idx, const void* sig,
                                        std::shared_ptr<const void> (*make)(const LuaFunction&)) {
  EnvCore* core = EnvCore::From(L);
  auto key = std::make_pair(lua_topointer(L, idx), sig);
  auto& slot = core->callables[key];
  if (auto live = slot.lock()) return live;
  // If `make` throws, the slot stays empty, which the next lookup treats like an expired one.
  auto made = make(LuaFunction::FromStack(L, idx));
  slot = std::const_pointer_cast<void>(made);
  return made;
}

}  // namespace detail

// A string is copied by length, so embedded zeros survive. Numbers and other types that are
// neither string nor table give an empty result.
Bytes Stack<Bytes>::Get(lua_State* L, int i) {
  Bytes out;
  if (lua_type(L, i) == LUA_TSTRING) {
    std::size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    out.assign(s, s + n);
  } else if (lua_type(L, i) == LUA_TTABLE) {
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, i));
    for (lua_Integer k = 1; k <= n; ++k) {
      lua_rawgeti(L, i, k);
      // Only the low eight bits are kept: 256 becomes 0 and -1 becomes 255. An element that does
      // not convert to an integer counts as 0.
      out.push_back(static_cast<std::uint8_t>(lua_tointeger(L, -1)));
      lua_pop(L, 1);
    }
  }
  return out;
}

}  // namespace Engine::Lua
