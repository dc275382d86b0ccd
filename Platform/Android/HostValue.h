// Values that cross the host bridge: call arguments and results.
#pragma once

#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace Engine::Android {

// A host object passed back into host calls (an activity, a context): the host's own handle for it.
struct HostObject {
  std::string handle;
  bool operator==(const HostObject&) const = default;
};

// Null stands for a host text result that is null, for a call that returns nothing, and for a null
// object argument.
using HostValue = std::variant<std::monostate, bool, int, float, double, std::string, HostObject, std::vector<std::string>>;

enum class ResultKind { Void, Bool, Int, Float, Double, String, Object };

// A failure raised by the host inside a call (the host's own exception).
class HostCallException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The result type a C++ type asks for.
template <typename T>
constexpr ResultKind ResultKindOf();
template <> constexpr ResultKind ResultKindOf<bool>() { return ResultKind::Bool; }
template <> constexpr ResultKind ResultKindOf<int>() { return ResultKind::Int; }
template <> constexpr ResultKind ResultKindOf<float>() { return ResultKind::Float; }
template <> constexpr ResultKind ResultKindOf<double>() { return ResultKind::Double; }
template <> constexpr ResultKind ResultKindOf<std::string>() { return ResultKind::String; }

}  // namespace Engine::Android
