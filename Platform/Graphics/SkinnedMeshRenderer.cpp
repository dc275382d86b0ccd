// CPU skinning of a mesh by its bones.
#include "Platform/Graphics/SkinnedMeshRenderer.h"

#include "Platform/Core/CopyMap.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Graphics/MeshGeometry.h"

namespace Engine {

// Gives one point per mesh vertex in the mesh's own order, so its triangle indices stay valid for
// the result. Every call skins the whole mesh anew; nothing is cached.
std::vector<Vector3> SkinnedMeshRenderer::SkinnedVertices() const {
  std::vector<Vector3> out;
  if (!mesh_) return out;
  const Mesh& m = *mesh_;
  Transform* self = transform();
  out.reserve(m.vertices.size());
  // Bone i's skinning matrix, when bone i and its bind pose exist.
  std::vector<Matrix4x4> skin(bones.size());
  std::vector<char> usable(bones.size(), 0);
  for (std::size_t i = 0; i < bones.size(); ++i) {
    Transform* b = bones[i].Get();
    if (!b || i >= m.bindposes.size()) continue;
    // The bind pose is applied first and takes a mesh vertex into the bone's space; the bone's
    // matrix then takes it to the world. The product is made once per bone, not once per vertex.
    skin[i] = Matrix4x4::LocalToWorld(*b) * m.bindposes[i];
    usable[i] = 1;
  }
  bool weighted = m.boneWeights.size() == m.vertices.size();
  for (std::size_t v = 0; v < m.vertices.size(); ++v) {
    Vector3 sum;
    float total = 0;
    if (weighted) {
      const BoneWeight& w = m.boneWeights[v];
      const float weights[4] = {w.weight0, w.weight1, w.weight2, w.weight3};
      const int index[4] = {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3};
      for (int k = 0; k < 4; ++k) {
        // Written as a negated test so that a NaN weight is skipped too. The sign of the index is
        // tested before the cast, which would turn -1 into a huge number.
        if (!(weights[k] > 0) || index[k] < 0 || static_cast<std::size_t>(index[k]) >= bones.size() ||
            !usable[static_cast<std::size_t>(index[k])])
          continue;
        sum = sum + skin[static_cast<std::size_t>(index[k])].MultiplyPoint3x4(m.vertices[v]) * weights[k];
        total += weights[k];
      }
    }
    // Dividing by the weights really used makes up for skipped bones. With 0.5 and 0.25 left, the
    // total is 0.75 and they count as 2/3 and 1/3; undivided, the vertex would be drawn towards
    // the world origin.
    out.push_back(total > 0 ? sum * (1 / total) : self->TransformPoint(m.vertices[v]));
  }
  return out;
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
  out.Clear();
  if (!mesh_) return;
  Transform* self = transform();
  // The points come back in world space, so the renderer's transform is undone here; drawing the
  // result under that same transform shows the same pose.
  for (const Vector3& p : SkinnedVertices()) out.vertices.push_back(self->InverseTransformPoint(p));
  out.uv = mesh_->uv;
  out.colors = mesh_->colors;
  out.triangles = mesh_->triangles;
  out.RecalculateBounds();
}

Bounds SkinnedMeshRenderer::bounds() const {
  auto points = SkinnedVertices();
  if (points.empty()) return Bounds(transform()->position(), {});
  // The box starts at a real point, as one started at zero would always take in the world origin.
  Bounds b(points[0], {});
  for (const Vector3& p : points) b.Encapsulate(p);
  return b;
}

Bounds SkinnedMeshRenderer::localBounds() const {
  Transform* space = rootBone.Get() ? rootBone.Get() : transform();
  auto points = SkinnedVertices();
  if (points.empty()) return {};
  Bounds b(space->InverseTransformPoint(points[0]), {});
  // Each point is converted rather than the finished world box, whose converted corners would give
  // a looser box under rotation.
  for (const Vector3& p : points) b.Encapsulate(space->InverseTransformPoint(p));
  return b;
}

bool SkinnedMeshRenderer::Geometry(DrawGeometry& out) const {
  if (!mesh_) return false;
  AppendMesh(*mesh_, SkinnedVertices(), out);
  out.material = sharedMaterial();
  if (out.material) out.texture = out.material->mainTexture();
  return !out.indices.empty();
}

bool SkinnedMeshRenderer::CopyTo(GameObject& target, const CopyMap& map) const {
  auto& copy = target.AddComponent<SkinnedMeshRenderer>();
  CopyRendererTo(copy);
  copy.mesh_ = mesh_;
  // Bones inside the copied tree become the copy's bones.
  copy.bones.resize(bones.size());
  // The vector gets its full size first because each slot is passed by reference; growing it
  // between calls could move slots already passed.
  for (std::size_t i = 0; i < bones.size(); ++i) map.RemapLater(copy.bones[i], bones[i].Get());
  map.RemapLater(copy.rootBone, rootBone.Get());
  return true;
}

}  // namespace Engine
