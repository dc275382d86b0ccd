// One list-valued inspector value: a name, a kind, and object references or stored texts.
//
// Values are host arrays (std::vector of the kind's type). AssetReference and kinds outside
// VariableType are NotSupportedException; a value of another type is InvalidCastException.
#pragma once

#include <string>
#include <vector>

#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/Variable.h"

namespace Lumeko::Framework::XLuas {

class LKVariables {
 public:
  std::string name;
  std::vector<Engine::Handle<Engine::Object>> objectValues;
  std::vector<std::string> dataValues;
  VariableType variableType = VariableType::Object;
  bool hasObjectValues = false;  // the stored record had an object list (even an empty one)

  const std::string& Name() const { return name; }
  void SetName(std::string value) { name = std::move(value); }
  VariableType GetVariableType() const { return variableType; }
  std::size_t Size() const { return hasObjectValues ? objectValues.size() : dataValues.size(); }

  void SetValue(const std::vector<Engine::Reflection::Value>& values);
  Engine::Reflection::Value GetValue() const;
  template <class T>
  std::vector<T> GetValue() const {
    return Variable::Cast<std::vector<T>>(GetValue());
  }
};

class LKVariableses {
 public:
  LKVariableses() = default;
  LKVariableses(std::vector<LKVariables> list) : lKVariableses(std::move(list)) {}  // NOLINT

  std::optional<std::vector<LKVariables>> lKVariableses;

  const std::vector<LKVariables>* Variables() const { return lKVariableses ? &*lKVariableses : nullptr; }
  LKVariables& operator[](std::size_t i) { return lKVariableses->at(i); }
  Engine::Reflection::Value Get(const std::string& name) const;
  template <class T>
  std::vector<T> Get(const std::string& name) const {
    return Variable::Cast<std::vector<T>>(Get(name));
  }
};

}  // namespace Lumeko::Framework::XLuas
