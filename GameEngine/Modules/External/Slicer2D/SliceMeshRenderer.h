// Rebuilds a sliced body's textured mesh and its polygon collider from the slicer's outlines.
//
// The collider (added as a trigger when the object has none) gets one path per fixture, filled
// even-odd, so holes stay open in the mesh. Texture coordinates come from the world-space vertices
// against `bounds`, the texture's rectangle fixed when this component was made (centred on the
// object, texture pixels / 100 wide and high): right for bodies that have not moved since.
//
// Invariants: the mesh is this component's own; the previous one is released at each Render and when
// the component goes. A slicer without texture renders untextured (no texture coordinates), with an
// error logged once.
#pragma once

#include <memory>

#include "GameEngine/Modules/External/Slicer2D/SliceRendererBase.h"
#include "Platform/Core/Bounds.h"
#include "Platform/Core/Handle.h"
#include "Platform/Graphics/Mesh.h"
#include "Platform/Graphics/MeshFilter.h"
#include "Platform/Graphics/MeshRenderer.h"
#include "Platform/Input/PolygonCollider2D.h"

namespace Lumeko::Modules::External::Slice2D {

class Slicer2D;

class SliceMeshRenderer final : public SliceRendererBase {
 public:
  Engine::Handle<Engine::MeshRenderer> renderer;
  Engine::Handle<Engine::MeshFilter> filter;
  Engine::Handle<Slicer2D> slicer;
  std::shared_ptr<Engine::Mesh> mesh;
  Engine::Handle<Engine::PolygonCollider2D> collider;
  Engine::Bounds bounds;

  void Render() override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ReleaseMesh();
  bool textured_ = false;
};
LUMEKO_REFLECTABLE(SliceMeshRenderer);

}  // namespace Lumeko::Modules::External::Slice2D
