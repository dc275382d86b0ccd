// What every atlas page is made of.
#pragma once

#include "Platform/Assets/Texture2D.h"

namespace Orbitex {

struct DynamicAtlasConfig {
  // 32-bit colour with alpha, 8 bits a channel.
  static constexpr Engine::TextureFormat kTextureFormat = Engine::TextureFormat::ARGB32;
};

}  // namespace Orbitex
