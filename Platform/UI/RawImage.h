// A UI graphic showing any texture (a render texture, a camera picture) over its rectangle, through
// `uvRect` (texture coordinates from the lower-left).
#pragma once

#include <memory>

#include "Platform/Core/Rect.h"
#include "Platform/UI/Graphic.h"

namespace Engine::UI {

class RawImage : public Graphic {
 public:
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  void SetTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
  Rect uvRect{0, 0, 1, 1};

  std::shared_ptr<Texture> mainTexture() const override;
  bool Geometry(DrawGeometry& out) const override;

 protected:
  bool CopyTo(GameObject& target, const CopyMap& map) const override;

 private:
  std::shared_ptr<Texture> texture_;
};

}  // namespace Engine::UI
