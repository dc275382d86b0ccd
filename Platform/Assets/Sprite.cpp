/*
 * Checks a requested texture rectangle and builds a sprite over it. Bad input is logged and gives
 * null instead of throwing, so callers must test the result.
 */
#include "Platform/Assets/Sprite.h"

#include <cmath>

#include "Platform/Log/Debug.h"

namespace Engine::Assets {

std::shared_ptr<Sprite> Sprite::Create(const std::shared_ptr<Texture2D>& texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, unsigned extrude, SpriteMeshType meshType, Vector4 border) {
  if (!texture) {
    Debug::LogError("Sprite.Create: no texture");
    return nullptr;
  }
  // NaN makes every comparison below false, so the range tests alone would accept it.
  bool finite =
      std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) && std::isfinite(rect.height);
  // Touching the edge is allowed: in a texture 256 wide, x 192 with width 64 passes, width 65
  // fails.
  if (!finite || rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
      rect.x + rect.width > static_cast<float>(texture->width()) ||
      rect.y + rect.height > static_cast<float>(texture->height())) {
    Debug::LogError("Sprite.Create: the rectangle (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
                    std::to_string(rect.width) + ", " + std::to_string(rect.height) + ") is not inside the texture \"" +
                    texture->name() + "\"");
    return nullptr;
  }
  // The constructor turns the pivot into pixels: 0.5, 0.5 over 64 by 32 becomes 32, 16.
  auto sprite = std::make_shared<Sprite>(texture->name(), texture, rect, pivot, pixelsPerUnit, border);
  sprite->extrude_ = extrude;
  sprite->meshType_ = meshType;
  return sprite;
}

}  // namespace Engine::Assets
