// A textured grid mesh that simulates water ripples with a two-buffer height field and shifts its
// texture coordinates by the field's slope; scripts push impulses into it.
//
// Invariants: a wave step runs at most once a frame, when 1/45 s has gathered (the remainder is
// dropped); border vertices keep height 0 and their flat coordinates; the damping factor k stays in
// 0..0.5 - 0.5/0.75 (a strength below 0.75, or NaN, is refused: outside it the step amplifies and the
// heights run to infinity). Without a texture, or with a grid size not above 0, there is no grid and
// neither steps nor touches move anything.
#pragma once

#include <memory>
#include <vector>

#include "Platform/Assets/Material.h"
#include "Platform/Assets/Texture.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Graphics/Mesh.h"

namespace Lumeko::Modules::Effect {

struct EffectRippleFields {
  std::shared_ptr<Engine::Texture> texture;
  float textureScale = 1;
  float gridSize = 8;  // texture pixels
  float rippleStrength = 8;
  Engine::Vector2 anchor{0.5f, 0.5f};
};

class EffectRipple : public Engine::ScriptBehaviour, public EffectRippleFields {
 public:
  explicit EffectRipple(EffectRippleFields fields = {}) : EffectRippleFields(std::move(fields)) {}

  // Rebuilds the grid and flattens the water.
  void SetTexture(std::shared_ptr<Engine::Texture> texture);
  void SetAnchor(float anchorX, float anchorY);
  void SetRippleStrength(float strength);
  // An impulse at a screen point (through the main camera), or at the pointer's current position;
  // `radius` in texture pixels.
  void DoTouch(Engine::Vector3 screenPos, float strength = 512, float radius = 10);
  void DoTouch(float strength = 512, float radius = 10);

  // Read-only views of the grid and the current height field (row-major, row * col).
  int col = 2;
  int row = 2;
  float width = -1;
  float height = -1;
  const std::vector<Engine::Vector3>& vertices() const { return vertices_; }
  const std::vector<Engine::Vector2>& uvs() const { return uvs_; }
  const std::vector<int>& triangles() const { return triangles_; }
  const std::vector<float>& heights() const { return src_; }
  float dampingFactor() const { return m_rippleStrength; }
  const std::shared_ptr<Engine::Mesh>& mesh() const { return mesh_; }
  const std::shared_ptr<Engine::Material>& material() const { return material_; }

  // One wave step (the frame loop calls it through Update).
  void Step();

 protected:
  void Awake() override;
  void Update() override;

 private:
  void BuildGrid();
  bool HasGrid() const { return !src_.empty(); }

  std::vector<Engine::Vector3> vertices_;
  std::vector<Engine::Vector2> uvs_;
  std::vector<int> triangles_;
  std::vector<Engine::Vector2> org_uvs;
  std::vector<float> src_, dst_;  // m_srcMat, m_dstMat
  std::shared_ptr<Engine::Mesh> mesh_;
  std::shared_ptr<Engine::Material> material_;
  float m_gridSize = 0;
  float m_ratio = 0;
  float m_rippleStrength = 0.4375f;
  float m_kTexCoord = 1.0f / 1048;
  float m_time = 0;
};

}  // namespace Lumeko::Modules::Effect
