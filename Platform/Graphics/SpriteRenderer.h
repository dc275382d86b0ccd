// Draws a sprite in the world: its rectangle of the texture, sized by its pixels per unit around its
// pivot, tinted by `color`, mirrored by the flips.
#pragma once

#include <memory>

#include "Platform/Assets/Sprite.h"
#include "Platform/Core/Color.h"
#include "Platform/Graphics/Renderer.h"

namespace Engine {

class SpriteRenderer : public Renderer {
 public:
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  Color color = Color::white();
  bool flipX = false, flipY = false;

  Bounds bounds() const override;
  bool Geometry(DrawGeometry& out) const override;

 protected:
  bool CopyTo(GameObject& target, const CopyMap& map) const override;

 private:
  // Local corners bottom-left, top-left, top-right, bottom-right.
  bool LocalCorners(Vector3 out[4]) const;
  std::shared_ptr<Sprite> sprite_;
};

}  // namespace Engine
