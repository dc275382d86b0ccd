// How animation assets load what they name by address (the clips of controller states, the sprites of
// sprite curves): through the loader the asset layer above installs, so those loads are tracked with
// its lifetimes; without one, straight from the catalog system.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Platform/Assets/Asset.h"

namespace Engine::Animation {

using AddressLoader = std::function<std::shared_ptr<Assets::Asset>(const std::string& address, Assets::AssetKind kind)>;

// An empty function restores the catalog system's own load.
void SetAddressLoader(AddressLoader loader);
// The asset of that kind, or null when the address gives none (the load's own failure is logged).
std::shared_ptr<Assets::Asset> LoadByAddress(const std::string& address, Assets::AssetKind kind);

}  // namespace Engine::Animation
