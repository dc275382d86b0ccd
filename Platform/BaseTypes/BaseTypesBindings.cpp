// The base types under their host names; the generic ones as their constructed names:
//   local IntList = CS.System.Collections.Generic["List`1[System.Int32]"]
//   local l = IntList() l:Add(3) print(l.Count, l[0])
#include "Platform/BaseTypes/BaseTypesBindings.h"

#include <mutex>
#include <string>
#include <tuple>

#include "Platform/BaseTypes/Dictionary.h"
#include "Platform/BaseTypes/List.h"
#include "Platform/BaseTypes/RootObject.h"
#include "Platform/Core/CoreBindings.h"
#include "Platform/Lua/ClassBinder.h"

namespace Engine::BaseTypes {

namespace {

// An empty tag that gives the binder a type to hang the static functions on; no constructor is
// bound for it.
struct GarbageCollector {};

// Binds one list type per element type. get_Item and set_Item go through the same At and Set as
// the indexer, so both spellings behave alike.
template <class T>
void BindList(const std::string& name) {
  using L = List<T>;
  // The `template` keyword before Constructor is required because the binder's type depends on T.
  Engine::Lua::Bind<L>(name)
      .template Constructor<>()
      .Property("Count", &L::Count)
      .Indexer([](const L& l, int i) { return l.At(i); }, [](L& l, int i, T v) { l.Set(i, std::move(v)); })
      .Method("get_Item", [](const L& l, int i) { return l.At(i); })
      .Method("set_Item", [](L& l, int i, T v) { l.Set(i, std::move(v)); })
      .Method("Add", &L::Add)
      .Method("AddRange", &L::AddRange)
      .Method("Insert", &L::Insert)
      .Method("Remove", [](L& l, const T& v) { return l.Remove(v); })
      .Method("RemoveAt", &L::RemoveAt)
      .Method("Clear", &L::Clear)
      .Method("Contains", [](const L& l, const T& v) { return l.Contains(v); })
      .Method("IndexOf", [](const L& l, const T& v) { return l.IndexOf(v); })
      .Method("Sort", &L::Sort)
      .Method("Reverse", &L::Reverse)
      .Method("ToArray", &L::ToArray)
      .Length([](const L& l) { return l.Count(); });
}

}  // namespace

void RegisterBaseTypesBindings() {
  static std::once_flag once;
  // Later calls return without binding again, and a concurrent one waits for the first. If a
  // binding throws, the flag stays unset and the next call starts over.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    // The dictionary below hands GameObject pointers to scripts, and that class is not bound in
    // this function.
    RegisterCoreBindings();
    // ReferenceEquals compares the two arguments raw, without any __eq metamethod: two host
    // objects are equal only as the same Lua value, while equal numbers or strings also count as
    // equal.
    Bind<RootObject>("System.Object")
        .Constructor<>()
        .StaticMethod("ReferenceEquals", [](lua_State* L, AnyArg, AnyArg) { return lua_rawequal(L, 1, 2) != 0; })
        .ToString([](const RootObject&) { return std::string("System.Object"); });
    // Collect: the calling environment's script garbage, with the host objects only it still held.
    Bind<GarbageCollector>("System.GC")
        .StaticMethod("Collect", [](lua_State* L) { lua_gc(L, LUA_GCCOLLECT, 0); })
        .StaticMethod("GetTotalMemory", [](lua_State* L, bool forceFullCollection) {
          if (forceFullCollection) lua_gc(L, LUA_GCCOLLECT, 0);
          // Lua reports whole KiB and the remaining bytes separately: 300 and 512 make 300 * 1024
          // + 512 = 307712. The cast comes before the multiplication, which would overflow an int
          // from 2 GiB on.
          return static_cast<std::int64_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
        }, false);
    // Each element type needs its own line, under the exact constructed name that scripts look up.
    BindList<int>("System.Collections.Generic.List`1[System.Int32]");
    BindList<std::string>("System.Collections.Generic.List`1[System.String]");
    using D = GameObjectDictionary;
    Bind<D>("System.Collections.Generic.Dictionary`2[System.String,Engine.GameObject]")
        .Constructor<>()
        .Property("Count", &D::Count)
        .KeyIndexer([](const D& d, const std::string& k) { return d.Get(k); },
                    [](D& d, const std::string& k, GameObject* v) { d.Set(k, v); })
        .Method("get_Item", &D::Get)
        .Method("set_Item", &D::Set)
        .Method("Add", &D::Add)
        .Method("Remove", &D::Remove)
        .Method("Clear", &D::Clear)
        .Method("ContainsKey", &D::ContainsKey)
        .Method("ContainsValue", &D::ContainsValue)
        // local found, go = dict:TryGetValue("key")
        .Method("TryGetValue", [](const D& d, const std::string& k) {
          // Starts as null, so the second result is defined even if the lookup leaves it
          // untouched.
          GameObject* v = nullptr;
          bool found = d.TryGetValue(k, v);
          // The tuple turns the C++ out parameter into a second Lua return value.
          return std::tuple<bool, GameObject*>(found, v);
        })
        .Property("Keys", &D::Keys)
        .Property("Values", &D::Values)
        .Length([](const D& d) { return d.Count(); });
  });
}

}  // namespace Engine::BaseTypes
