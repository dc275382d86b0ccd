// A triangle mesh: vertices with optional texture coordinates and colours, triangles as index
// triples, and its local bounds.
#pragma once

#include <string>
#include <vector>

#include "Platform/Assets/Asset.h"
#include "Platform/Assets/Sprite.h"  // BoneWeight
#include "Platform/Core/Bounds.h"
#include "Platform/Core/Color.h"
#include "Platform/Core/Matrix4x4.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"

namespace Engine {

class Mesh : public Assets::Asset {
 public:
  explicit Mesh(std::string name = "Mesh") : Asset(Assets::AssetKind::Object, std::move(name)) {}

  std::vector<Vector3> vertices;
  std::vector<Vector2> uv;       // one per vertex, or empty
  std::vector<Color> colors;     // one per vertex, or empty (white)
  std::vector<int> triangles;    // three per triangle; indices outside the vertices are skipped when drawn
  // Skinning: one weight set per vertex, and per bone the inverse of its world matrix at bind time.
  std::vector<BoneWeight> boneWeights;
  std::vector<Matrix4x4> bindposes;

  int vertexCount() const { return static_cast<int>(vertices.size()); }
  void Clear() {
    vertices.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
    boneWeights.clear();
    bindposes.clear();
    bounds_ = {};
  }
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }

 private:
  Bounds bounds_;
};

}  // namespace Engine
