// One inspector value: a name, a kind, and an object reference, an asset reference or stored text.
//
// GetValue/SetValue fail with InvalidCastException for a value of another type and with
// NotSupportedException for a kind number outside VariableType.
#pragma once

#include <string>

#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/AssetReference.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/VariableType.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/Object.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Framework::XLuas {

class Variable {
 public:
  std::string name;
  Engine::Handle<Engine::Object> objectValue;
  std::string dataValue;
  AssetReference r;
  VariableType variableType = VariableType::Object;

  const std::string& Name() const { return name; }
  void SetName(std::string value) { name = std::move(value); }
  VariableType GetVariableType() const { return variableType; }
  Engine::Reflection::Type ValueType() const;

  void SetValue(const Engine::Reflection::Value& value);
  Engine::Reflection::Value GetValue() const;
  template <class T>
  T GetValue() const {
    return Cast<T>(GetValue());
  }
  template <class T>
  void SetValue(const T& value) {
    SetValue(Engine::Reflection::Value::From(T(value)));
  }

  // The value as T, or InvalidCastException.
  template <class T>
  static T Cast(const Engine::Reflection::Value& v);
};

}  // namespace Lumeko::Framework::XLuas

#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/VariableErrors.h"

template <class T>
T Lumeko::Framework::XLuas::Variable::Cast(const Engine::Reflection::Value& v) {
  if constexpr (std::is_pointer_v<T>) {
    if (v.IsNull()) return nullptr;
    if (auto* p = v.TryGet<std::remove_pointer_t<T>>()) return p;
    throw InvalidCastException();
  } else {
    if (auto* p = v.TryGet<T>()) return *p;
    throw InvalidCastException();
  }
}
