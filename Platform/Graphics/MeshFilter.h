// The mesh a MeshRenderer on the same object draws.
#pragma once

#include <memory>

#include "Platform/Core/Component.h"
#include "Platform/Graphics/Mesh.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Engine {

class MeshFilter : public Component {
 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }
  // The mesh, made empty on first use when there is none.
  const std::shared_ptr<Mesh>& mesh();
  void SetMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }

 protected:
  bool CopyTo(GameObject& target, const CopyMap& map) const override;

 private:
  std::shared_ptr<Mesh> mesh_;
};
// Registered with its component constructor, so copies by type can add one.
LUMEKO_REFLECTABLE(MeshFilter);

}  // namespace Engine
