// CPU skinning of a mesh by its bones.
#include "Platform/Graphics/SkinnedMeshRenderer.h"

#include "Platform/Core/CopyMap.h"
#include "Platform/Core/GameObject.h"

namespace Engine {

namespace {

// The exact world matrix of a transform (its hierarchy's scales included), from where it puts the axes.
Matrix4x4 WorldMatrix(const Transform& t) {
  Matrix4x4 out;
  Vector3 o = t.TransformPoint({0, 0, 0});
  out.SetColumn(0, t.TransformPoint({1, 0, 0}) - o);
  out.SetColumn(1, t.TransformPoint({0, 1, 0}) - o);
  out.SetColumn(2, t.TransformPoint({0, 0, 1}) - o);
  out.SetColumn(3, o);
  return out;
}

}  // namespace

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
    skin[i] = WorldMatrix(*b) * m.bindposes[i];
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
        if (!(weights[k] > 0) || index[k] < 0 || static_cast<std::size_t>(index[k]) >= bones.size() ||
            !usable[static_cast<std::size_t>(index[k])])
          continue;
        sum = sum + skin[static_cast<std::size_t>(index[k])].MultiplyPoint3x4(m.vertices[v]) * weights[k];
        total += weights[k];
      }
    }
    out.push_back(total > 0 ? sum * (1 / total) : self->TransformPoint(m.vertices[v]));
  }
  return out;
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
  out.Clear();
  if (!mesh_) return;
  Transform* self = transform();
  for (const Vector3& p : SkinnedVertices()) out.vertices.push_back(self->InverseTransformPoint(p));
  out.uv = mesh_->uv;
  out.colors = mesh_->colors;
  out.triangles = mesh_->triangles;
  out.RecalculateBounds();
}

Bounds SkinnedMeshRenderer::bounds() const {
  auto points = SkinnedVertices();
  if (points.empty()) return Bounds(transform()->position(), {});
  Bounds b(points[0], {});
  for (const Vector3& p : points) b.Encapsulate(p);
  return b;
}

Bounds SkinnedMeshRenderer::localBounds() const {
  Transform* space = rootBone.Get() ? rootBone.Get() : transform();
  auto points = SkinnedVertices();
  if (points.empty()) return {};
  Bounds b(space->InverseTransformPoint(points[0]), {});
  for (const Vector3& p : points) b.Encapsulate(space->InverseTransformPoint(p));
  return b;
}

bool SkinnedMeshRenderer::Geometry(DrawGeometry& out) const {
  if (!mesh_) return false;
  const Mesh& m = *mesh_;
  auto points = SkinnedVertices();
  int n = static_cast<int>(points.size());
  for (int i = 0; i < n; ++i) {
    DrawVertex v;
    v.position = points[static_cast<std::size_t>(i)];
    if (i < static_cast<int>(m.colors.size())) v.color = m.colors[static_cast<std::size_t>(i)];
    if (i < static_cast<int>(m.uv.size())) v.uv = m.uv[static_cast<std::size_t>(i)];
    out.vertices.push_back(v);
  }
  for (std::size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
    int a = m.triangles[i], b = m.triangles[i + 1], c = m.triangles[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    out.indices.insert(out.indices.end(), {a, b, c});
  }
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
  for (std::size_t i = 0; i < bones.size(); ++i) map.RemapLater(copy.bones[i], bones[i].Get());
  map.RemapLater(copy.rootBone, rootBone.Get());
  return true;
}

}  // namespace Engine
