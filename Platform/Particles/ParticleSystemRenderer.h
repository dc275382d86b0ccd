// Draws the particles of the ParticleSystem on its object as quads facing the 2D camera (in the world XY
// plane), each its current size, colour (times the material's tint) and sheet tile, turned by its
// rotation, with the material's main texture (none: plain quads). Translucent colours and textures are
// alpha-blended by the frame renderer; `sortMode` orders the quads (the last drawn is in front).
#pragma once

#include "Platform/Graphics/Renderer.h"

namespace Engine {

enum class ParticleSystemSortMode { None = 0, Distance = 1, OldestInFront = 2, YoungestInFront = 3 };

class ParticleSystemRenderer : public Renderer {
 public:
  ParticleSystemSortMode sortMode = ParticleSystemSortMode::None;

  Bounds bounds() const override;
  bool Geometry(DrawGeometry& out) const override;

 protected:
  bool CopyTo(GameObject& target, const CopyMap& map) const override;
};

}  // namespace Engine
