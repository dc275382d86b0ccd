// The application's built-in resources: prefabs found by path ("Prefabs/TopTipCanvas") in one fixed
// folder of the package archive, "Kv2App/Resources", as "<path>.prefab" scene documents with one root;
// the other resources of that folder by kind: textures and sprites from "<path>.png", text assets from
// "<path>.txt", ".json", ".bytes", ".xml" or ".csv" (tried in that order).
// The layer that reads the archive installs the file reader; without one nothing loads.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Assets/GameObjectTemplate.h"
#include "Platform/Assets/Texture2D.h"

namespace Engine::Assets {

class BuiltinResources {
 public:
  static constexpr const char* kFolder = "Kv2App/Resources";
  // The bytes of an archive-relative file, or nullopt when there is none.
  using FileReader = std::function<std::optional<std::string>(const std::string& archivePath)>;
  static void SetFileReader(FileReader reader);
  // The prefab at `path` (no extension); null, with a warning, when it is missing or does not read.
  static std::shared_ptr<GameObjectTemplate> LoadPrefab(const std::string& path);
  // The texture at `path` (no extension), named after the path's last part; null, with a warning, when
  // it is missing or is no PNG picture.
  static std::shared_ptr<Texture2D> LoadTexture(const std::string& path);
  // The resource at `path` of `kind` (Object: the first of prefab, texture, text that exists); null,
  // with a warning, when there is none or it does not read. Sprite: the whole PNG as one sprite.
  static std::shared_ptr<Asset> Load(const std::string& path, AssetKind kind = AssetKind::Object);
};

}  // namespace Engine::Assets
