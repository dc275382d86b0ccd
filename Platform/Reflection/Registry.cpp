// The registry's storage: types by C++ type and by full name, and the module list.
#include "Platform/Reflection/Registry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <unordered_map>

#include "Platform/Reflection/TypeOf.h"

namespace Engine::Reflection {
namespace {

// Keeps the process-wide tables of types and modules behind one mutex. A type enters through
// NewInfo, receives its names through SetNames and becomes visible to name lookup once Publish
// runs. Modules are stored with a lister that stays unrun until ModuleTypes needs it, or until
// Find misses a name and runs the pending ones. The built-in "System" module is added ahead of any
// other.
struct ModuleEntry {
  ModuleInfo info;
  Registry::Lister lister;
  // Set only after the lister has returned and its types are stored, so a throwing lister is run
  // again next time.
  bool listed = false;
  std::vector<Type> types;
};

struct State {
  // Recursive because listers run with it held and may call back into the registry on the same
  // thread.
  std::recursive_mutex mutex;
  std::unordered_map<std::type_index, TypeInfo*> byCpp;
  std::unordered_map<std::string, TypeInfo*> byName;
  std::unordered_map<const TypeInfo*, bool> published;
  std::deque<TypeInfo> infos;  // stable addresses, never freed
  std::vector<Type> order;
  std::vector<ModuleEntry> modules;
};

State& S() {
  static State* s = new State();  // never destroyed: types outlive every static user
  return *s;
}

std::vector<Type> BuiltinTypes() {
  return {TypeOf<bool>(),          TypeOf<char16_t>(),      TypeOf<std::int8_t>(),  TypeOf<std::uint8_t>(),
          TypeOf<std::int16_t>(),  TypeOf<std::uint16_t>(), TypeOf<std::int32_t>(), TypeOf<std::uint32_t>(),
          TypeOf<std::int64_t>(),  TypeOf<std::uint64_t>(), TypeOf<float>(),        TypeOf<double>(),
          TypeOf<std::string>(),   TypeOf<Value>()};
}

void EnsureSystemModule() {
  // The static initialiser runs AddModule once; AddModule skips this function for "System", which
  // keeps the initialisation from re-entering itself.
  static const bool once = Registry::AddModule("System", BuiltinTypes, "4.0.0");
  (void)once;
}

// Runs the listers that have not succeeded yet; failures are left for ModuleTypes to report.
void ListPendingModules() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  for (std::size_t i = 0; i < s.modules.size(); ++i) {
    if (s.modules[i].listed) continue;
    try {
      (void)Registry::ModuleTypes(s.modules[i].info.name);
    } catch (...) {
    }
  }
}

}  // namespace

namespace detail {

std::recursive_mutex& RegistryMutex() { return S().mutex; }

// Takes no lock, so the caller must hold RegistryMutex, as FindPublished does.
TypeInfo* FindInfo(std::type_index t) {
  auto it = S().byCpp.find(t);
  return it == S().byCpp.end() ? nullptr : it->second;
}

TypeInfo* NewInfo(std::type_index t) {
  State& s = S();
  TypeInfo* info = &s.infos.emplace_back(t);
  s.byCpp.emplace(t, info);
  return info;
}

// fullName must be set by now because it becomes the key; if another type already holds that name,
// emplace keeps the earlier one.
void Publish(TypeInfo* info) {
  State& s = S();
  s.published[info] = true;
  s.byName.emplace(info->fullName, info);
  s.order.push_back(Type(info));
}

bool IsPublished(const TypeInfo* info) { return S().published.count(info) != 0; }

// A type still being filled in yields null, so callers of this lookup see only published ones.
const TypeInfo* FindPublished(std::type_index t) {
  std::lock_guard lock(S().mutex);
  TypeInfo* info = FindInfo(t);
  return info && IsPublished(info) ? info : nullptr;
}

void SetNames(TypeInfo& info, std::string fullName) {
  State& s = S();
  if (!info.fullName.empty() && IsPublished(&info)) {
    // The entry may belong to another type that took the same name first, so it is erased only
    // when it points to this info.
    auto it = s.byName.find(info.fullName);
    if (it != s.byName.end() && it->second == &info) s.byName.erase(it);
  }
  // Generic arguments may hold dots; the name is the last segment before any '<'.
  std::size_t lt = fullName.find('<');
  // For "A.List<B.C>" the '<' is at 6 and the backward search finds the dot at 1, giving the name
  // "List<B.C>" and the namespace "A".
  std::size_t dot = fullName.rfind('.', lt == std::string::npos ? std::string::npos : lt);
  info.fullName = std::move(fullName);
  info.name = dot == std::string::npos ? info.fullName : info.fullName.substr(dot + 1);
  info.nameSpace = dot == std::string::npos ? std::string() : info.fullName.substr(0, dot);
  if (IsPublished(&info)) s.byName.emplace(info.fullName, &info);
}

std::string CppName(const std::type_info& t) {
  int status = 0;
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  // Copied before the free below, since the demangler allocates its result with malloc; when it
  // fails the mangled name is used.
  std::string name = status == 0 && d ? d : t.name();
  std::free(d);
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      out += '.';
      ++i;
    } else {
      out += name[i];
    }
  }
  return out;
}

void DescribeBuiltin(TypeInfo& info, Builtin b) {
  // Indexed by Builtin's numeric value, so the order must follow the enum.
  static const char* const names[] = {"",         "System.Boolean", "System.Char",   "System.SByte",
                                      "System.Byte", "System.Int16", "System.UInt16", "System.Int32",
                                      "System.UInt32", "System.Int64", "System.UInt64", "System.Single",
                                      "System.Double", "System.String", "System.Object"};
  info.builtin = b;
  info.kind = (b == Builtin::String || b == Builtin::Object) ? TypeKind::Class : TypeKind::Value;
  SetNames(info, names[static_cast<int>(b)]);
}

[[noreturn]] void ThrowConversion(const Value& v, Type target) {
  std::string from = v.IsNull() ? "null" : v.GetType().FullName();
  throw ReflectionError("cannot convert " + from + " to " + (target ? target.FullName() : "?"));
}

[[noreturn]] void ThrowArgCount(std::size_t want, std::size_t got) {
  throw ReflectionError("expected " + std::to_string(want) + " arguments, got " + std::to_string(got));
}

}  // namespace detail

bool Registry::AddModule(std::string name, Lister lister, std::string version) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (name != "System") EnsureSystemModule();
  for (auto& m : s.modules)
    if (m.info.name == name) return false;
  ModuleEntry e;
  // Built first, because name is moved from on the next line.
  e.info.fullName = name + ", Version=" + version;
  e.info.name = std::move(name);
  e.lister = std::move(lister);
  s.modules.push_back(std::move(e));
  return true;
}

std::vector<ModuleInfo> Registry::Modules() {
  EnsureSystemModule();
  State& s = S();
  std::lock_guard lock(s.mutex);
  std::vector<ModuleInfo> out;
  for (auto& m : s.modules) out.push_back(m.info);
  return out;
}

std::vector<Type> Registry::ModuleTypes(std::string_view moduleName) {
  EnsureSystemModule();
  State& s = S();
  std::lock_guard lock(s.mutex);
  for (std::size_t i = 0; i < s.modules.size(); ++i) {
    if (s.modules[i].info.name != moduleName) continue;
    if (!s.modules[i].listed) {
      Lister lister = s.modules[i].lister;  // the lister may add modules, so no reference is kept
      std::vector<Type> types = lister();
      for (Type t : types) {
        auto* info = const_cast<TypeInfo*>(t.Info());
        // A type listed by two modules stays with the one whose lister ran first.
        if (info && info->module.empty()) info->module = std::string(moduleName);
      }
      s.modules[i].types = std::move(types);
      s.modules[i].listed = true;
    }
    return s.modules[i].types;
  }
  return {};
}

Type Registry::Find(std::string_view fullName) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  auto it = s.byName.find(std::string(fullName));
  if (it != s.byName.end()) return Type(it->second);
  EnsureSystemModule();
  // Listing may register the wanted type, so the name is looked up a second time afterwards.
  ListPendingModules();
  it = s.byName.find(std::string(fullName));
  return it == s.byName.end() ? Type() : Type(it->second);
}

std::vector<Type> Registry::AllTypes() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // The copy is made under the lock; pending listers are not run, so types they have yet to
  // register are absent.
  return s.order;
}

}  // namespace Engine::Reflection
