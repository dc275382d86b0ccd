// The engine's record mapping: JSON text to the public instance fields of a registered record and back.
//
// Fields map by exact name; nested records, std::vector, enums (as integers), numbers, booleans and
// texts are supported, maps and sets are not (skipped). Members missing from the text keep their
// values; unknown members and values of the wrong kind are ignored. Malformed text or a top value
// that is not an object fails with std::invalid_argument; nesting is limited to 512 levels.
#pragma once

#include <string>
#include <string_view>

#include "Platform/Reflection/TypeOf.h"

namespace Engine::Reflection {

class JsonUtility {
 public:
  static std::string ToJson(const Value& record);
  template <class T> static std::string ToJson(const T& record) { return ToJson(Value::Ref(record)); }

  static Value FromJson(std::string_view json, Type type);
  template <class T> static T FromJson(std::string_view json) {
    T out{};
    FromJsonOverwrite(json, Value::Ref(out));
    return out;
  }
  // Fills the members named in the text into the existing record.
  static void FromJsonOverwrite(std::string_view json, const Value& record);
};

}  // namespace Engine::Reflection
