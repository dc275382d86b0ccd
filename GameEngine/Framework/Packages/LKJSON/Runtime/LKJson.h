// The JSON library's entry: text to LKJsonObject trees and values to compact JSON text.
//
// Invariants: reading failures surface only as LKJsonDeserializeException and writing failures only
// as LKJsonSerializeException (each with its cause); the SafeMode forms log and give null instead.
// Callers treat a null tree and LKJsonDeserializeException alike: most invalid text reads as null.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonExceptions.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonObject.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonOptions.h"

namespace Lumeko {

class LKJson {
 public:
  LKJson() = delete;

  // Null, empty or blank text gives null without reading; so does text that holds no readable value.
  static std::shared_ptr<LKJsonObject> Deserialize(std::string_view json, LKJsonOptionsPtr options = {});
  static std::shared_ptr<LKJsonObject> Deserialize(const char* json, LKJsonOptionsPtr options = {});
  static std::shared_ptr<LKJsonObject> DeserializeSafeMode(std::string_view json, LKJsonOptionsPtr options = {});
  // A plain tree (absent entries as null, no options); null for null or blank text.
  static LKJsonObject DeserializeWithoutWrapper(std::string_view json, LKJsonOptionsPtr options = {});
  static LKJsonObject DeserializeWithoutWrapperSafeMode(std::string_view json, LKJsonOptionsPtr options = {});

  static std::string Serialize(const LKJsonObject& obj, const LKJsonOptions* options = nullptr);
  static std::string Serialize(const Engine::Reflection::Value& obj, const LKJsonOptions* options = nullptr);
  template <class T> static std::string Serialize(const T& obj, const LKJsonOptions* options = nullptr) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return Serialize(Engine::Reflection::Value::From(std::string(std::string_view(obj))), options);
    } else {
      return Serialize(Engine::Reflection::Value::Ref(obj), options);
    }
  }
  static std::optional<std::string> SerializeSafeMode(const LKJsonObject& obj, const LKJsonOptions* options = nullptr);
  static std::optional<std::string> SerializeSafeMode(const Engine::Reflection::Value& obj,
                                                      const LKJsonOptions* options = nullptr);
  template <class T>
  static std::optional<std::string> SerializeSafeMode(const T& obj, const LKJsonOptions* options = nullptr) {
    return SerializeSafeMode(Engine::Reflection::Value::Ref(obj), options);
  }

  // Adds the library's types to the registry's module list ("Lumeko.LKJSON"); idempotent.
  static void RegisterTypes();
};
LUMEKO_REFLECTABLE(LKJson);

}  // namespace Lumeko
