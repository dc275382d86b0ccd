// The single inspector values of a scripted component.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/Variable.h"

namespace Lumeko::Framework::XLuas {

class VariableArray {
 public:
  VariableArray() = default;
  VariableArray(std::vector<Variable> list) : variables(std::move(list)) {}  // NOLINT: from the list

  std::optional<std::vector<Variable>> variables;

  const std::vector<Variable>* Variables() const { return variables ? &*variables : nullptr; }
  Variable& operator[](std::size_t i) { return variables->at(i); }
  // The first value whose name equals `name` exactly; null when there is none.
  Engine::Reflection::Value Get(const std::string& name) const;
  template <class T>
  T Get(const std::string& name) const {
    return Variable::Cast<T>(Get(name));
  }
};

}  // namespace Lumeko::Framework::XLuas
