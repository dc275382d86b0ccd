// A sprite: a texture with the rectangle it shows (the whole texture when loaded from a PNG file).
#pragma once

#include <memory>
#include <string>

#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/Rect.h"

namespace Engine::Assets {

class Sprite : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Sprite;
  Sprite(std::string name, std::shared_ptr<Texture2D> texture)
      : Asset(kKind, std::move(name)), texture_(std::move(texture)),
        rect_{0, 0, static_cast<float>(texture_->width()), static_cast<float>(texture_->height())} {}

  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  const Rect& rect() const { return rect_; }

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
};

}  // namespace Engine::Assets
