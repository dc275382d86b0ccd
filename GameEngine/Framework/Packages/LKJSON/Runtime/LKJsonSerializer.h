// The JSON writer: compact text of a tree, a container, a registered record or an engine value.
//
// Invariants: no white space is written; floats always carry a "."; maps keep their order; characters
// outside printable ASCII are "\u" escapes unless the options say otherwise; nesting deeper than 512
// levels (or a self-referencing record) fails instead of exhausting the stack.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonCustomSerializers.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonObject.h"
#include "Platform/Types/DateTime.h"

namespace Lumeko {

class LKJsonSerializer {
 public:
  static constexpr int kMaxDepth = 512;

  explicit LKJsonSerializer(const LKJsonOptions* options = nullptr) : options_(options) {}

  static std::string Serialize(const LKJsonObject& value, const LKJsonOptions* options);
  static std::string Serialize(const Engine::Reflection::Value& value, const LKJsonOptions* options);

  void SerializeValue(const Engine::Reflection::Value& value);
  void SerializeNode(const LKJsonObject& node);
  void SerializeString(std::string_view text, bool noQuotes = false);
  void SerializeDatetime(const Engine::DateTime& value);
  static std::uint32_t ToTimeStamp(const Engine::DateTime& value);
  static const ILKJsonCustomSerializer* GetCustomSerializer(std::type_index type);

  std::string& Text() { return builder_; }

 private:
  void SerializeOther(const Engine::Reflection::Value& value);
  void TrySerializeObject(const Engine::Reflection::Value& value);
  void Enter();

  std::string builder_;
  const LKJsonOptions* options_;
  int depth_ = 0;
};

}  // namespace Lumeko
