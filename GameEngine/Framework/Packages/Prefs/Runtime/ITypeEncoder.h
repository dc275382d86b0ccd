// One kind of value a preference serializer can turn into text and back.
#pragma once

#include <string>
#include <string_view>

#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Prefs {

class ITypeEncoder {
 public:
  virtual ~ITypeEncoder() = default;
  virtual int Priority() const = 0;
  virtual void SetPriority(int priority) = 0;
  virtual bool IsSupport(Engine::Reflection::Type type) const = 0;
  virtual std::string Encode(const Engine::Reflection::Value& value) const = 0;
  virtual Engine::Reflection::Value Decode(Engine::Reflection::Type type, std::string_view text) const = 0;
};

}  // namespace Lumeko::Prefs
