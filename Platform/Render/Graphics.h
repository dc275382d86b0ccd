// Whole-texture drawing between textures and render targets: Blit (through a material's pipeline and
// colour) and CopyTexture.
#pragma once

#include <memory>

namespace Engine {

class Material;
class RenderTexture;
class Texture;

class Graphics {
 public:
  // Draws `source` over all of `destination` (the screen when null), unblended, tinted by the material's
  // colour (white without one); a null source draws the material's main texture.
  static void Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& destination,
                   const std::shared_ptr<Material>& material = nullptr);
  // The pixels of `source` into `destination` of the same size; false (nothing copied) for other sizes.
  static bool CopyTexture(const std::shared_ptr<Texture>& source, const std::shared_ptr<Texture>& destination);
};

}  // namespace Engine
