// The one sprite type: a texture with the rectangle it shows (the whole texture when loaded from a PNG
// file; none for a sprite made by a script), its pivot, pixels per world unit and nine-slice border,
// and the mesh data the skinning tools copy between sprites.
//
// The rectangle counts texture pixels from the lower-left; the pivot is in pixels from the rectangle's
// lower-left corner (the centre unless given); the border is left, bottom, right, top in pixels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/Rect.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Core/Vector4.h"

namespace Engine {

enum class VertexAttribute {
  Position = 0, Normal = 1, Tangent = 2, Color = 3,
  TexCoord0 = 4, TexCoord1 = 5, TexCoord2 = 6, TexCoord3 = 7,
  TexCoord4 = 8, TexCoord5 = 9, TexCoord6 = 10, TexCoord7 = 11,
  BlendWeight = 12, BlendIndices = 13,
};

struct BoneWeight {
  float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
  int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
  bool operator==(const BoneWeight&) const = default;
};

// How a sprite's mesh follows its picture. Kept for scripts and tools: drawing always uses the rectangle.
enum class SpriteMeshType { FullRect = 0, Tight = 1 };

namespace Assets {

class Sprite : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Sprite;
  Sprite(std::string name, std::shared_ptr<Texture2D> texture)
      : Asset(kKind, std::move(name)), texture_(std::move(texture)),
        rect_{0, 0, texture_ ? static_cast<float>(texture_->width()) : 0.f,
              texture_ ? static_cast<float>(texture_->height()) : 0.f} {}
  // A sprite without a texture (made by a script or a tool), with `vertexCount` mesh vertices.
  explicit Sprite(std::string name = "Sprite", int vertexCount = 4)
      : Asset(kKind, std::move(name)), vertexCount_(vertexCount) {}

  // A sprite showing `rect` of `texture`, its pivot given as a fraction of the rectangle.
  Sprite(std::string name, std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
         float pixelsPerUnit = 100, Vector4 border = {})
      : Asset(kKind, std::move(name)), texture_(std::move(texture)), rect_(rect),
        pivot_{pivot.x * rect.width, pivot.y * rect.height}, pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : 100),
        border_(border) {}

  // A sprite over `rect` of `texture` (texture pixels from the lower-left), its pivot a fraction of the
  // rectangle, with the pixels kept around the mesh (`extrude`) and the mesh type recorded. Null, with an
  // error in the log, for no texture, an empty rectangle or one that leaves the texture.
  static std::shared_ptr<Sprite> Create(const std::shared_ptr<Texture2D>& texture, Rect rect, Vector2 pivot,
                                        float pixelsPerUnit = 100, unsigned extrude = 0,
                                        SpriteMeshType meshType = SpriteMeshType::Tight, Vector4 border = {});

  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  const Rect& rect() const { return rect_; }
  Vector2 pivot() const { return pivot_.x < 0 ? Vector2{rect_.width / 2, rect_.height / 2} : pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  const Vector4& border() const { return border_; }
  unsigned extrude() const { return extrude_; }
  SpriteMeshType meshType() const { return meshType_; }
  // The world-space box of the sprite drawn at the origin with no scale.
  Vector2 worldSize() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }

  int GetVertexCount() const { return vertexCount_; }
  void SetVertexCount(int n) { vertexCount_ = n; }
  bool HasVertexAttribute(VertexAttribute a) const {
    switch (a) {
      case VertexAttribute::Position: return !positions_.empty();
      case VertexAttribute::Tangent: return !tangents_.empty();
      case VertexAttribute::BlendWeight: return !boneWeights_.empty();
      default: return false;
    }
  }
  const std::vector<Vector3>& positions() const { return positions_; }
  const std::vector<Vector4>& tangents() const { return tangents_; }
  const std::vector<BoneWeight>& boneWeights() const { return boneWeights_; }
  // Arrays longer or shorter than the vertex count are stored as given.
  void SetPositions(std::vector<Vector3> v) { positions_ = std::move(v); }
  void SetTangents(std::vector<Vector4> v) { tangents_ = std::move(v); }
  void SetBoneWeights(std::vector<BoneWeight> v) { boneWeights_ = std::move(v); }

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect rect_{};
  Vector2 pivot_{-1, -1};  // negative: the centre
  float pixelsPerUnit_ = 100;
  Vector4 border_{};
  unsigned extrude_ = 0;
  SpriteMeshType meshType_ = SpriteMeshType::Tight;
  int vertexCount_ = 4;
  std::vector<Vector3> positions_;
  std::vector<Vector4> tangents_;
  std::vector<BoneWeight> boneWeights_;
};

}  // namespace Assets

using Sprite = Assets::Sprite;

}  // namespace Engine
