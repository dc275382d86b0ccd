// Readers of the asset kinds kept as JSON documents whose format belongs to another layer (animation
// clips and controllers, audio mixers, animation sync data): that layer registers one reader per kind,
// and the catalog system decodes such an asset through it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Assets/Asset.h"

namespace Engine::Assets {

// Makes the asset from the file's bytes; throws (AssetFormatError or any std::exception) on bad input.
using AssetReader = std::function<std::shared_ptr<Asset>(const std::string& name, std::string_view bytes)>;

// Replaces the kind's reader; an empty function removes it. Thread-safe.
void SetAssetReader(AssetKind kind, AssetReader reader);
// Throws AssetFormatError naming the kind and the asset when no reader is installed, the reader fails,
// or it gives an asset of another kind.
std::shared_ptr<Asset> ReadAsset(AssetKind kind, const std::string& name, std::string_view bytes);

}  // namespace Engine::Assets
