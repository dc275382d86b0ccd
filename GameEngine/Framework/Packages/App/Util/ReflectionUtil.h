// Registered modules ("assemblies") and their types: listing, lookup by full name, subtype search.
//
// Invariants: a module whose type listing fails once is logged and skipped by every later listing
// (skipAsms grows for the life of the process). Meant for the main thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Reflection/Reflect.h"

namespace Lumeko::App::Util {

using Assembly = Engine::Reflection::ModuleInfo;
using Engine::Reflection::Type;

class ReflectionUtil {
 public:
  // Patterns of the platform's own modules: built-in scalars, engine facilities, tween engine.
  static const std::vector<std::string> CommonAsmExceptions;
  static std::vector<std::string> skipAsms;

  static std::vector<Type> GetTypes(const std::vector<Assembly>& asms);
  static std::vector<Type> GetTypes(const std::vector<std::string>& assemblyNames);
  static std::vector<Type> GetTypes(const Assembly& asm_);
  // All registered modules when `exceptionAsmExps` is null; otherwise those whose name matches none.
  static std::vector<Assembly> GetAssemblies(const std::vector<std::string>* exceptionAsmExps = nullptr);

  static std::vector<Type> FindTypes(const std::vector<Assembly>& assemblies, const std::vector<std::string>& fullQualifiedNames);
  static std::vector<Type> FindTypes(const std::vector<std::string>& assemblyNames, const std::vector<std::string>& fullQualifiedNames);
  static std::vector<Type> FindTypes(const Assembly& assembly, const std::vector<std::string>& fullQualifiedNames);
  static std::vector<Type> SearchTypes(const std::vector<std::string>& fullQualifiedNames,
                                       const std::vector<std::string>* exceptionAsmExps = nullptr);
  static Type SearchType(const std::string& fullQualifiedName, const std::vector<std::string>* exceptionAsmExps = nullptr);
  static Type FindType(const std::vector<std::string>& assemblyNames, const std::string& fullQualifiedName);
  static Type FindType(const std::vector<Assembly>& assemblies, const std::string& fullQualifiedName);
  static Type FindType(const std::string& assemblieName, const std::string& fullQualifiedName);
  static Type FindType(const Assembly& assembly, const std::string& fullQualifiedName);

  // Concrete subtypes of T, one new instance each (made by the parameterless constructor).
  template <class T> static std::vector<std::shared_ptr<T>> FindSubClassesInAllAssemblies() {
    return Instances<T>(GetAssemblies(), &CommonAsmExceptions);
  }
  template <class T>
  static std::vector<std::shared_ptr<T>> FindSubClassesInAssemblies(const std::vector<Assembly>& asms,
                                                                     const std::vector<std::string>* exceptionAsmExps) {
    return Instances<T>(asms, exceptionAsmExps);
  }
  template <class T> static std::vector<std::shared_ptr<T>> FindSubClassesInTypeAssembly() {
    return Instances<T>(TypeAssembly(Engine::Reflection::TypeOf<T>()), nullptr);
  }
  // The subtypes themselves, abstract ones included; never the base itself nor interfaces.
  template <class T> static std::vector<Type> FindSubTypesInAllAssemblies() {
    return SubTypes(GetAssemblies(), Engine::Reflection::TypeOf<T>(), &CommonAsmExceptions);
  }
  template <class T>
  static std::vector<Type> FindSubTypesInAssemblies(const std::vector<Assembly>& asms, const std::vector<std::string>* exceptionAsmExps) {
    return SubTypes(asms, Engine::Reflection::TypeOf<T>(), exceptionAsmExps);
  }
  template <class T> static std::vector<Type> FindSubTypesInTypeAssembly() {
    return SubTypes(TypeAssembly(Engine::Reflection::TypeOf<T>()), Engine::Reflection::TypeOf<T>(), nullptr);
  }

  // Signed and unsigned 8- to 64-bit integers and the floats; not booleans, characters, texts or enums.
  static bool IsNumber(Type t);

  // The subtype search over modules; creates and returns instances (as boxed values) when asked.
  static void FindSubClassesInAssembliesInternal(const std::vector<Assembly>& asms, Type baseType, std::vector<Engine::Reflection::Value>& result,
                                                 bool createInstance, const std::vector<std::string>* exceptionAsmExps);

 private:
  static std::vector<Assembly> TypeAssembly(Type t);
  static std::vector<Type> SubTypes(const std::vector<Assembly>& asms, Type base, const std::vector<std::string>* patterns);
  template <class T>
  static std::vector<std::shared_ptr<T>> Instances(const std::vector<Assembly>& asms, const std::vector<std::string>* patterns) {
    std::vector<Engine::Reflection::Value> found;
    FindSubClassesInAssembliesInternal(asms, Engine::Reflection::TypeOf<T>(), found, true, patterns);
    std::vector<std::shared_ptr<T>> out;
    for (const auto& v : found)
      if (v.TryGet<T>()) out.push_back(v.As<std::shared_ptr<T>>());
    return out;
  }
};

}  // namespace Lumeko::App::Util
