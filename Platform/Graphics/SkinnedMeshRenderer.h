// Draws a mesh bent by bones: each frame, before it is drawn, every vertex is moved on the CPU to the
// weighted sum of its bones' world matrices times their bind poses (weights normalized to sum 1).
//
// A vertex with no usable weight (no weights, zero weights, bones missing or out of range, no bind pose)
// follows the renderer's own transform, as a MeshRenderer's would; so does the whole mesh when its
// weights do not match its vertices. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "Platform/Core/Handle.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Mesh.h"
#include "Platform/Graphics/Renderer.h"

namespace Engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }
  // Bone i is the transform the mesh's bind pose i and weight index i refer to.
  std::vector<Handle<Transform>> bones;
  Handle<Transform> rootBone;

  // The skinned vertices in world space (empty without a mesh).
  std::vector<Vector3> SkinnedVertices() const;
  // The current pose as a plain mesh in the renderer's local space (uv, colours and triangles copied).
  void BakeMesh(Mesh& out) const;
  // World box around the skinned vertices.
  Bounds bounds() const override;
  // The same box in the space of the root bone (of the renderer without one).
  Bounds localBounds() const;
  bool Geometry(DrawGeometry& out) const override;

 protected:
  bool CopyTo(GameObject& target, const CopyMap& map) const override;

 private:
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace Engine
