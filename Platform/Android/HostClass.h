// A handle to a host class found by full name; static calls with typed arguments and results.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <vector>

#include "Platform/Android/HostValue.h"
#include "Platform/Android/IHostBridge.h"

namespace Engine::Android {

class HostClass {
 public:
  // The class on the current host; nullopt without a host or when the host lacks it.
  static std::optional<HostClass> Find(const std::string& fullName);

  const std::string& FullName() const { return name_; }

  // Each call throws HostCallException when the host's method fails.
  void CallStatic(const std::string& method, const std::vector<HostValue>& args = {}) const;
  HostValue CallStaticValue(const std::string& method, const std::vector<HostValue>& args,
                            ResultKind result) const;

  // A static field's value (null when the host lacks it).
  HostValue GetStatic(const std::string& field, ResultKind result) const;

  // bool, int, float, double: the value (a host answer of another kind converts where it can).
  // std::string: the text, or nullopt for the host's null.
  template <typename T>
  auto CallStatic(const std::string& method, const std::vector<HostValue>& args = {}) const {
    HostValue v = CallStaticValue(method, args, ResultKindOf<T>());
    if constexpr (std::is_same_v<T, std::string>) {
      return AsText(v);
    } else {
      return As<T>(v);
    }
  }

  // Conversions used above; public for hosts and tests.
  static std::optional<std::string> AsText(const HostValue& v);
  template <typename T>
  static T As(const HostValue& v);

 private:
  HostClass(std::shared_ptr<IHostBridge> host, std::string name) : host_(std::move(host)), name_(std::move(name)) {}
  std::shared_ptr<IHostBridge> host_;
  std::string name_;
};

template <> bool HostClass::As<bool>(const HostValue& v);
template <> int HostClass::As<int>(const HostValue& v);
template <> float HostClass::As<float>(const HostValue& v);
template <> double HostClass::As<double>(const HostValue& v);

}  // namespace Engine::Android
