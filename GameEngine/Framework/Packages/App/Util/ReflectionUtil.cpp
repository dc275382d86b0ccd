// Module listings and subtype searches over the type registry.
#include "GameEngine/Framework/Packages/App/Util/ReflectionUtil.h"

#include <algorithm>
#include <regex>

#include "Platform/Log/Debug.h"

namespace Lumeko::App::Util {

using Engine::Reflection::Registry;
using Engine::Reflection::Value;

// The dot in the second pattern of a pair keeps the match to whole name parts: "System" and
// "System.IO" match, "SystemX" does not. The Tween pattern does both in one expression.
const std::vector<std::string> ReflectionUtil::CommonAsmExceptions = {
    "^System$", "^System\\..*", "^Engine$", "^Engine\\..*", "^Tween(\\..*)?$"};
std::vector<std::string> ReflectionUtil::skipAsms;

namespace {

// Compares the full name, which is what ListTypes stores, while the patterns and ByNames work on
// the short name.
bool Skipped(const Assembly& a) {
  return std::find(ReflectionUtil::skipAsms.begin(), ReflectionUtil::skipAsms.end(), a.fullName) != ReflectionUtil::skipAsms.end();
}

// A null list matches nothing. The search hits anywhere in the name, so a pattern without ^ and $
// also matches a part of it. Each pattern is compiled on each call, and a malformed one throws
// std::regex_error to the caller.
bool Matches(const std::string& name, const std::vector<std::string>* patterns) {
  if (!patterns) return false;
  for (const auto& p : *patterns)
    if (std::regex_search(name, std::regex(p))) return true;
  return false;
}

// The module's types, or nothing after logging and remembering a failed listing.
bool ListTypes(const Assembly& a, std::vector<Type>& out) {
  try {
    out = Registry::ModuleTypes(a.name);
    return true;
  } catch (const std::exception& e) {
    Engine::Debug::LogError(std::string("type listing of ") + a.fullName + " failed: " + e.what());
  } catch (...) {
    Engine::Debug::LogError("type listing of " + a.fullName + " failed");
  }
  // Reached after either catch. Both callers test Skipped first, so a failed module is not listed
  // again and its name is not added by a later call.
  ReflectionUtil::skipAsms.push_back(a.fullName);
  return false;
}

// The result follows the registry's order, not that of the names. Unknown names are dropped
// silently, and a name given twice does not repeat its module.
std::vector<Assembly> ByNames(const std::vector<std::string>& names) {
  std::vector<Assembly> out;
  for (const auto& a : Registry::Modules())
    if (std::find(names.begin(), names.end(), a.name) != names.end()) out.push_back(a);
  return out;
}

}  // namespace

// Modules that are skipped or fail add nothing, so a short result does not tell the caller of a
// failure; the log does. A module passed twice contributes its types twice.
std::vector<Type> ReflectionUtil::GetTypes(const std::vector<Assembly>& asms) {
  std::vector<Type> out;
  for (const auto& a : asms) {
    if (Skipped(a)) continue;
    std::vector<Type> types;
    if (ListTypes(a, types)) out.insert(out.end(), types.begin(), types.end());
  }
  return out;
}
std::vector<Type> ReflectionUtil::GetTypes(const std::vector<std::string>& assemblyNames) { return GetTypes(ByNames(assemblyNames)); }
std::vector<Type> ReflectionUtil::GetTypes(const Assembly& asm_) { return GetTypes(std::vector<Assembly>{asm_}); }

// Does not consult skipAsms: a module whose listing failed is still returned here and is dropped
// later, when its types are asked for.
std::vector<Assembly> ReflectionUtil::GetAssemblies(const std::vector<std::string>* exceptionAsmExps) {
  std::vector<Assembly> out;
  for (const auto& a : Registry::Modules())
    if (!Matches(a.name, exceptionAsmExps)) out.push_back(a);
  return out;
}

// Lists the types of all given modules and keeps the exact name matches, so the cost grows with
// the modules, not the names. Results come in listing order, and names without a type leave no gap
// or marker.
std::vector<Type> ReflectionUtil::FindTypes(const std::vector<Assembly>& assemblies, const std::vector<std::string>& fullQualifiedNames) {
  std::vector<Type> out;
  for (Type t : GetTypes(assemblies))
    if (std::find(fullQualifiedNames.begin(), fullQualifiedNames.end(), t.FullName()) != fullQualifiedNames.end()) out.push_back(t);
  return out;
}
std::vector<Type> ReflectionUtil::FindTypes(const std::vector<std::string>& assemblyNames, const std::vector<std::string>& fullQualifiedNames) {
  return FindTypes(ByNames(assemblyNames), fullQualifiedNames);
}
std::vector<Type> ReflectionUtil::FindTypes(const Assembly& assembly, const std::vector<std::string>& fullQualifiedNames) {
  return FindTypes(std::vector<Assembly>{assembly}, fullQualifiedNames);
}
std::vector<Type> ReflectionUtil::SearchTypes(const std::vector<std::string>& fullQualifiedNames, const std::vector<std::string>* exceptionAsmExps) {
  return FindTypes(GetAssemblies(exceptionAsmExps), fullQualifiedNames);
}
// When several modules hold a type of this name, the first in registry order wins. An empty Type
// means not found, so callers must test it before use.
Type ReflectionUtil::SearchType(const std::string& fullQualifiedName, const std::vector<std::string>* exceptionAsmExps) {
  auto all = SearchTypes({fullQualifiedName}, exceptionAsmExps);
  return all.empty() ? Type() : all.front();
}
Type ReflectionUtil::FindType(const std::vector<std::string>& assemblyNames, const std::string& fullQualifiedName) {
  auto all = FindTypes(assemblyNames, {fullQualifiedName});
  return all.empty() ? Type() : all.front();
}
Type ReflectionUtil::FindType(const std::vector<Assembly>& assemblies, const std::string& fullQualifiedName) {
  auto all = FindTypes(assemblies, {fullQualifiedName});
  return all.empty() ? Type() : all.front();
}
Type ReflectionUtil::FindType(const std::string& assemblieName, const std::string& fullQualifiedName) {
  return FindType(std::vector<std::string>{assemblieName}, fullQualifiedName);
}
Type ReflectionUtil::FindType(const Assembly& assembly, const std::string& fullQualifiedName) {
  return FindType(std::vector<Assembly>{assembly}, fullQualifiedName);
}

// An empty type and an enum are refused before the built-in kind is read.
bool ReflectionUtil::IsNumber(Type t) {
  using Engine::Reflection::Builtin;
  if (!t || t.IsEnum()) return false;
  Builtin b = t.GetBuiltin();
  // Relies on the order of the Builtin enum: the numeric kinds must stay contiguous from SByte to
  // Double, or a new kind placed between them would count as a number.
  return b >= Builtin::SByte && b <= Builtin::Double;
}

// Appends to result without clearing it. With createInstance false each value boxes a Type; with
// true each boxes a new object. Callers must unbox accordingly, as SubTypes and Instances do.
void ReflectionUtil::FindSubClassesInAssembliesInternal(const std::vector<Assembly>& asms, Type baseType, std::vector<Value>& result,
                                                        bool createInstance, const std::vector<std::string>* exceptionAsmExps) {
  for (const auto& a : asms) {
    if (Skipped(a) || Matches(a.name, exceptionAsmExps)) continue;
    std::vector<Type> types;
    if (!ListTypes(a, types)) continue;
    for (Type p : types) {
      // Assignability holds for the base itself as well, so the base needs its own test to stay
      // out.
      if (p.IsInterface() || p == baseType || !p.IsAssignableTo(baseType)) continue;
      if (!createInstance) {
        result.push_back(Value::From(p));
        continue;
      }
      // Comes after the type-only branch on purpose: abstract types are listed there but cannot be
      // instantiated here.
      if (p.IsAbstract()) continue;
      // The try encloses a single type, so one failing constructor is logged and the search goes
      // on. Exceptions not derived from std::exception still leave the method.
      try {
        Value v = p.CreateInstance();
        // An instance is kept only if it can be viewed as the base type.
        if (v.DataAs(baseType)) result.push_back(std::move(v));
      } catch (const std::exception& e) {
        Engine::Debug::LogError("cannot create " + p.FullName() + ": " + e.what());
      }
    }
  }
}

// Matches by module name and gives an empty list when no registered module has it; the searches
// built on it then find nothing.
std::vector<Assembly> ReflectionUtil::TypeAssembly(Type t) {
  (void)Registry::Find(t.FullName());  // settles the module of a type whose module is not listed yet
  std::vector<Assembly> out;
  for (const auto& a : Registry::Modules())
    if (a.name == t.Module()) out.push_back(a);
  return out;
}

// Passes false for createInstance, so each found value holds a Type and the Get below fits.
std::vector<Type> ReflectionUtil::SubTypes(const std::vector<Assembly>& asms, Type base, const std::vector<std::string>* patterns) {
  std::vector<Value> found;
  FindSubClassesInAssembliesInternal(asms, base, found, false, patterns);
  std::vector<Type> out;
  for (const auto& v : found) out.push_back(v.Get<Type>());
  return out;
}

}  // namespace Lumeko::App::Util
