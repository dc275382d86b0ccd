// Draws the mesh of the MeshFilter on its object with its material's main texture.
#pragma once

#include "Platform/Graphics/Renderer.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Engine {

class MeshRenderer : public Renderer {
 public:
  Bounds bounds() const override;
  bool Geometry(DrawGeometry& out) const override;

 protected:
  bool CopyTo(GameObject& target, const CopyMap& map) const override;
};
// Registered with its component constructor and sorting fields, so copies by type can add one.
LUMEKO_REFLECTABLE(MeshRenderer);

}  // namespace Engine
