// Draws the mesh of the MeshFilter on its object with its material's main texture.
#pragma once

#include "Platform/Graphics/Renderer.h"

namespace Engine {

class MeshRenderer : public Renderer {
 public:
  Bounds bounds() const override;
  bool Geometry(DrawGeometry& out) const override;

 protected:
  bool CopyTo(GameObject& target, const CopyMap& map) const override;
};

}  // namespace Engine
