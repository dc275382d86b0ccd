// Host-call arguments from script values, for the bindings of host facades.
#pragma once

#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "Platform/Android/HostValue.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Modules::Native {

// nil, booleans, integers, floats and texts; anything else is refused.
inline std::vector<Engine::Android::HostValue> ToHostValues(const std::vector<Engine::Reflection::Value>& args) {
  namespace R = Engine::Reflection;
  std::vector<Engine::Android::HostValue> out;
  for (const R::Value& v : args) {
    if (v.IsNull()) out.emplace_back(std::monostate{});
    else if (v.GetType().GetBuiltin() == R::Builtin::Bool) out.emplace_back(v.As<bool>());
    else if (v.IsIntegral()) out.emplace_back(static_cast<int>(v.ToInt64()));
    else if (v.IsNumeric()) out.emplace_back(v.ToDouble());
    else if (v.GetType().GetBuiltin() == R::Builtin::String) out.emplace_back(v.As<std::string>());
    else throw std::invalid_argument("a host call takes nil, booleans, numbers and texts only");
  }
  return out;
}

}  // namespace Lumeko::Modules::Native
