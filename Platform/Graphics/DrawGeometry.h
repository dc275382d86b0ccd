// What a drawable hands the frame renderer: triangles in world space (or canvas space for UI), each
// vertex with a colour and a texture coordinate (u right, v up, 0..1 over the texture), the texture
// sampled (none: plain colour) and the material that picks the pipeline and tints everything.
#pragma once

#include <memory>
#include <vector>

#include "Platform/Assets/Material.h"
#include "Platform/Assets/Texture.h"
#include "Platform/Core/Color.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"

namespace Engine {

struct DrawVertex {
  Vector3 position;
  Color color = Color::white();
  Vector2 uv;
};

struct DrawGeometry {
  std::vector<DrawVertex> vertices;
  std::vector<int> indices;  // three per triangle
  std::shared_ptr<Texture> texture;
  std::shared_ptr<Material> material;  // null: the default pipeline, no tint

  void Clear() {
    vertices.clear();
    indices.clear();
    texture.reset();
    material.reset();
  }
  // Two triangles over the corners bottom-left, top-left, top-right, bottom-right, listed top-left,
  // top-right, bottom-right, then bottom-right, bottom-left, top-left: SDL's software renderer draws
  // that pattern as a rectangle copy, pixel for pixel when it is aligned to pixels.
  void AddQuad(const Vector3 corners[4], Color color, Vector2 uvMin = {0, 0}, Vector2 uvMax = {1, 1}) {
    int base = static_cast<int>(vertices.size());
    vertices.insert(
        vertices.end(),
        {DrawVertex{corners[0], color, {uvMin.x, uvMin.y}}, DrawVertex{corners[1], color, {uvMin.x, uvMax.y}},
         DrawVertex{corners[2], color, {uvMax.x, uvMax.y}}, DrawVertex{corners[3], color, {uvMax.x, uvMin.y}}});
    indices.insert(indices.end(), {base + 1, base + 2, base + 3, base + 3, base, base + 1});
  }
};

}  // namespace Engine
