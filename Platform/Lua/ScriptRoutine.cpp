// Script enumerators stepped as frame routines, and the waits of yielded values.
#include "Platform/Lua/ScriptRoutine.h"

#include <memory>
#include <unordered_map>
#include <utility>

#include "Platform/Lua/LuaFunction.h"
#include "Platform/Lua/detail/Stack.h"

namespace Engine::Lua {
namespace {

// The map is allocated once and not deleted, so it stays valid through static destruction.
// HostWait keeps pointers to its mapped values, which holds up because an unordered_map does not
// move its elements when others are added.
std::unordered_map<const void*, WaitCheck>& WaitTypes() {
  static auto* types = new std::unordered_map<const void*, WaitCheck>();
  return *types;
}

// Waits on a yielded host object, looked up again at each check so a destroyed one ends the wait.
class HostWait : public CustomYieldInstruction {
 public:
  HostWait(LuaValue v, const void* key, const WaitCheck* check) : value_(std::move(v)), key_(key), check_(check) {}
  bool keepWaiting() override {
    // A closed environment gives no state; returning false then ends the wait instead of leaving
    // the routine stuck.
    lua_State* L = value_.StateFor("a yielded host object");
    if (!L) return false;
    value_.Push(L);
    Box* b = ToBox(L, -1);
    void* p = b ? BoxAs(b, key_) : nullptr;
    lua_pop(L, 1);
    return p && (*check_)(p);
  }

 private:
  LuaValue value_;
  const void* key_;
  const WaitCheck* check_;
};

template <class W>
const W* WaitAt(const Box* b) {
  return static_cast<const W*>(BoxAs(b, TypeKey<W>()));
}

// What the yielded userdata waits on; monostate when it is no wait of its own.
Routine::Instruction WaitOf(const LuaValue& value) {
  lua_State* L = value.StateFor("a yielded value");
  if (!L) return {};
  // Puts the stack back to its present height on every return below, so no branch has to pop the
  // pushed value.
  StackTopGuard restore{L, lua_gettop(L)};
  value.Push(L);
  Box* b = ToBox(L, -1);
  if (!b || !BoxAlive(b)) return {};
  if (auto* w = WaitAt<WaitForSeconds>(b)) return *w;
  if (auto* w = WaitAt<WaitForSecondsRealtime>(b)) return *w;
  if (WaitAt<WaitForEndOfFrame>(b)) return WaitForEndOfFrame{};
  if (WaitAt<WaitForFixedUpdate>(b)) return WaitForFixedUpdate{};
  if ((b->kind == BoxKind::Shared || b->kind == BoxKind::Inline) && WaitAt<ScriptTask>(b)) {
    // The returned pointer shares ownership with the box's owner but points at the ScriptTask
    // part, so the task stays alive while the routine waits, even if the script drops its last
    // reference.
    std::shared_ptr<void> owner = detail::OwnerOf(L, -1, b);
    return std::shared_ptr<CustomYieldInstruction>(owner, static_cast<ScriptTask*>(BoxAs(b, TypeKey<ScriptTask>())));
  }
  auto& types = WaitTypes();
  // The walk goes from the object's own type towards its bases, so the nearest registered type
  // decides. HostWait gets that type's key, and its check therefore receives a pointer of the type
  // it was registered for.
  for (const TypeBinding* t = b->type; t; t = t->base) {
    auto it = types.find(t->key);
    if (it != types.end())
      return std::shared_ptr<CustomYieldInstruction>(std::make_shared<HostWait>(value, t->key, &it->second));
  }
  return {};
}

LuaValue CurrentOf(const LuaTable& e) {
  LuaValue current = e.Get<LuaValue>("Current");
  // The enumerator is passed as the argument, which makes this the method call e:Current().
  if (current.Type() == LUA_TFUNCTION) return current.As<LuaFunction>().Call<LuaValue>(e);
  return current;
}

}  // namespace

// A repeated key assigns into the existing element, so waits already running on that type use the
// new check from their next frame.
void AddWaitType(const void* key, WaitCheck keepWaiting) { WaitTypes()[key] = std::move(keepWaiting); }

Routine RunEnumerator(LuaTable enumerator) {
  for (;;) {
    // Looked up afresh on each step, so a script may replace MoveNext between steps.
    LuaValue step = enumerator.Get<LuaValue>("MoveNext");
    if (step.Type() != LUA_TFUNCTION) throw LuaException("a script enumerator without MoveNext");
    if (!step.As<LuaFunction>().Call<bool>(enumerator)) co_return;
    // Current is read only after MoveNext has returned true. The nested routine must finish before
    // the loop calls MoveNext again.
    co_yield WaitFor(CurrentOf(enumerator));
  }
}

Routine WaitFor(LuaValue value) {
  if (value.Type() == LUA_TTABLE) {
    LuaTable table = value.As<LuaTable>();
    // A table whose MoveNext is not a function is no enumerator here and falls through to the
    // one-frame wait.
    if (table.Get<LuaValue>("MoveNext").Type() == LUA_TFUNCTION) {
      co_yield RunEnumerator(std::move(table));
      co_return;
    }
  }
  Routine::Instruction wait = value.Type() == LUA_TUSERDATA ? WaitOf(value) : Routine::Instruction{};
  if (auto* w = std::get_if<WaitForSeconds>(&wait)) co_yield *w;
  else if (auto* r = std::get_if<WaitForSecondsRealtime>(&wait)) co_yield *r;
  else if (std::holds_alternative<WaitForEndOfFrame>(wait)) co_yield WaitForEndOfFrame{};
  else if (std::holds_alternative<WaitForFixedUpdate>(wait)) co_yield WaitForFixedUpdate{};
  else if (auto* c = std::get_if<std::shared_ptr<CustomYieldInstruction>>(&wait)) co_yield std::move(*c);
  else co_yield Wait::NextFrame;
}

std::string ScriptTask::ErrorMessage() const {
  std::exception_ptr e = error_();
  // No stored exception gives an empty message, which callers can tell from an unknown error.
  if (!e) return {};
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "unknown host exception";
  }
}

}  // namespace Engine::Lua
