// Reads catalog and scene/prefab document JSON (LKJson) into the catalog system's data; Install hands
// both readers to the platform layer, which holds no JSON reader of its own.
#pragma once

#include <optional>
#include <string_view>

#include "Platform/Addressables/ContentCatalogData.h"
#include "Platform/Assets/SceneDocument.h"

namespace Lumeko::Modules::Addressable {

class CatalogReader {
 public:
  // Null for text that holds no JSON value; throws Engine::Addressables::CatalogError for JSON that is
  // not a catalog (missing or mistyped members).
  static std::optional<Engine::Addressables::ContentCatalogData> Read(std::string_view text);
  // Throws Engine::Assets::AssetFormatError for text that is not a document.
  static Engine::Assets::SceneDocument ReadDocument(std::string_view text);
  static void Install();
};

}  // namespace Lumeko::Modules::Addressable
