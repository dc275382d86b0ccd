// Base of the components the frame renderer draws in the world: sorting (layer, order in layer), world
// bounds, shared and own materials, and the triangles it draws.
//
// A renderer's `material()` is its own copy of the shared material, made on first use, so changing it
// changes this renderer alone.
#pragma once

#include <memory>
#include <string>

#include "Platform/Assets/Material.h"
#include "Platform/Core/Behaviour.h"
#include "Platform/Core/Bounds.h"
#include "Platform/Graphics/DrawGeometry.h"

namespace Engine {

class Renderer : public Behaviour {
 public:
  int sortingOrder = 0;
  int sortingLayerID = 0;
  std::string sortingLayerName() const;
  void SetSortingLayerName(const std::string& name);

  const std::shared_ptr<Material>& sharedMaterial() const { return sharedMaterial_; }
  void SetSharedMaterial(std::shared_ptr<Material> m) {
    sharedMaterial_ = std::move(m);
    ownMaterial_ = false;
  }
  // This renderer's own copy (of the shared material, or of a new "Sprites/Default" one).
  const std::shared_ptr<Material>& material();
  void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }

  // World-space box around what it draws (a zero box at its position when it draws nothing).
  virtual Bounds bounds() const = 0;
  // The triangles in world space; false when there is nothing to draw.
  virtual bool Geometry(DrawGeometry& out) const = 0;

 protected:
  void CopyRendererTo(Renderer& copy) const;

 private:
  std::shared_ptr<Material> sharedMaterial_;
  bool ownMaterial_ = false;
};

}  // namespace Engine
