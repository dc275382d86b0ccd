/*
 * Turns JSON text into a settings asset by reading the text twice. The first pass takes only the
 * type name, which is looked up in the reflection registry; the second fills a new instance of
 * that type. A record type must therefore be registered before its settings are loaded.
 */
#include "Platform/Assets/SettingsAsset.h"

#include "Platform/Assets/AssetFormatError.h"
#include "Platform/Reflection/JsonUtility.h"
#include "Platform/Reflection/Reflect.h"

namespace Engine::Assets {

namespace {
// The one member read before the record's type is known.
struct SettingsHeader {
  std::string type;
};
LUMEKO_REFLECTABLE(SettingsHeader);
LUMEKO_REFLECT(SettingsHeader) {
  r.Name("Engine.Assets.SettingsHeader").Kind(Reflection::TypeKind::Value);
  r.Field("$type", &SettingsHeader::type);
}
}  // namespace

std::shared_ptr<SettingsAsset> SettingsAsset::FromJson(std::string name, std::string_view text) {
  using Reflection::JsonUtility;
  try {
    auto header = JsonUtility::FromJson<SettingsHeader>(text);
    if (header.type.empty()) throw AssetFormatError("Settings " + name + ": no \"$type\"");
    Reflection::Type type = Reflection::Registry::Find(header.type);
    if (!type) throw AssetFormatError("Settings " + name + ": unknown type '" + header.type + "'");
    // These types have no named fields for the JSON members to fill.
    if (type.GetBuiltin() != Reflection::Builtin::None || type.Container() != Reflection::ContainerKind::None ||
        type.IsEnum() || type.IsDelegate())
      throw AssetFormatError("Settings " + name + ": '" + header.type + "' is not a record type");
    // Created before the second pass, so members absent from the text keep their defaults.
    Reflection::Value record = type.CreateInstance();
    JsonUtility::FromJsonOverwrite(text, record);
    return std::make_shared<SettingsAsset>(std::move(name), std::move(record));
  } catch (const AssetFormatError&) {
    // Passed on unchanged, so the message does not get the "Settings" prefix twice.
    throw;
  } catch (const std::exception& e) {
    throw AssetFormatError("Settings " + name + ": " + e.what());
  }
}

}  // namespace Engine::Assets
