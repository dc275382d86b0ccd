// A setting asset: a shared record of a registered type, filled from JSON. The text is one object whose
// "$type" names the record type; the other members fill its public fields by name (unknown members
// and values of the wrong kind are ignored, missing ones keep the record's defaults).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Platform/Assets/Asset.h"
#include "Platform/Reflection/Value.h"

namespace Engine::Assets {

class SettingsAsset : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Settings;
  SettingsAsset(std::string name, Reflection::Value value) : Asset(kKind, std::move(name)), value_(std::move(value)) {}

  // Throws AssetFormatError for text that is not an object, an unknown or missing type, or a type
  // without a parameterless constructor.
  static std::shared_ptr<SettingsAsset> FromJson(std::string name, std::string_view text);

  // The record (a shared object of its registered type).
  const Reflection::Value& value() const { return value_; }
  // The record as T, or null when it is of another type.
  template <class T>
  std::shared_ptr<T> As() const {
    if (!value_.TryGet<T>()) return nullptr;
    return value_.As<std::shared_ptr<T>>();
  }

 private:
  Reflection::Value value_;
};

}  // namespace Engine::Assets
