// Member access by name on any reflected host object: methods, fields, properties, constructors.
//
// Missing members give none (the typed forms T's default) and setters do nothing; a name shared by
// several overloads, a constructor that does not match and errors inside a member propagate.
#pragma once

#include <string>
#include <vector>

#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Framework::ExtensionMethods {

namespace R = Engine::Reflection;

struct AccessExtensions {
  // Searches the object's type, then each base in turn; a lookup error is logged and gives none.
  static const R::MethodInfo* GetMethod(const R::Value& obj, const std::string& name);
  static R::Value Invoke(const R::Value& obj, const std::string& name, std::vector<R::Value> args = {});
  static R::Value GetFieldValue(const R::Value& obj, const std::string& name);
  static void SetFieldValue(const R::Value& obj, const std::string& name, const R::Value& value);
  static R::Value GetPropertyValue(const R::Value& obj, const std::string& name);
  static void SetPropertyValue(const R::Value& obj, const std::string& name, const R::Value& value);
  static R::Value InvokeConstructor(R::Type type, const std::vector<R::Type>* paramTypes,
                                    const std::vector<R::Value>* values);

  template <class T>
  static T GetFieldValue(const R::Value& obj, const std::string& name) { return Cast<T>(GetFieldValue(obj, name)); }
  template <class T>
  static T GetPropertyValue(const R::Value& obj, const std::string& name) {
    return Cast<T>(GetPropertyValue(obj, name));
  }
  template <class T>
  static T Invoke(const R::Value& obj, const std::string& name, std::vector<R::Value> args = {}) {
    return Cast<T>(Invoke(obj, name, std::move(args)));
  }
  template <class T>
  static T InvokeConstructor(const std::vector<R::Type>* paramTypes, const std::vector<R::Value>* values) {
    return InvokeConstructor(R::TypeOf<T>(), paramTypes, values).template As<T>();
  }

 private:
  template <class T>
  static T Cast(const R::Value& v) { return v.IsNull() ? T{} : v.template As<T>(); }
};

}  // namespace Lumeko::Framework::ExtensionMethods
