// The ripple's grid, wave step and impulses.
#include "GameEngine/Modules/Internal/Effect/EffectRipple.h"

#include <cmath>
#include <numbers>
#include <string>

#include "GameEngine/Modules/Internal/Effect/GridMesh.h"
#include "Platform/Assets/Shader.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Time.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/MeshFilter.h"
#include "Platform/Graphics/MeshRenderer.h"
#include "Platform/Input/Input.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Modules::Effect {

namespace {
constexpr float kStepTime = 1.0f / 45;

// Reuses a component already on the object and adds one only when there is none.
template <class C>
C& Beside(Engine::GameObject& go) {
  if (C* c = go.GetComponent<C>()) return *c;
  return go.AddComponent<C>();
}

// A window bound clamped while still a float, so a far or NaN point never becomes an index outside
// lo..hi (or an out-of-range conversion).
int Bound(float v, int lo, int hi) {
  // The comparisons are negated so that NaN, which fails every comparison, ends up at `lo`. With
  // bounds 1 and 6, -3 gives 1 and 9.5 gives 6.
  if (!(v >= static_cast<float>(lo))) return lo;
  if (!(v <= static_cast<float>(hi))) return hi;
  return static_cast<int>(v);
}
}  // namespace

void EffectRipple::Awake() {
  mesh_ = std::make_shared<Engine::Mesh>("MeshSprite");
  Beside<Engine::MeshFilter>(*gameObject()).SetSharedMesh(mesh_);
  material_ = std::make_shared<Engine::Material>(Engine::Shader::Find("Sprites/Default"));
  material_->SetName("MeshSprite");
  Beside<Engine::MeshRenderer>(*gameObject()).SetSharedMaterial(material_);
  // The mesh and material must exist by now. A SetTexture before waking only stores the texture,
  // because BuildGrid returns without a mesh; the grid is then made here.
  if (texture) BuildGrid();
}

void EffectRipple::Update() {
  m_time += Engine::Time::deltaTime();
  if (m_time < kStepTime) return;
  Step();
  // At 60 frames a second one frame gathers 1/60 s, less than 1/45, so a step runs every second
  // frame, about 30 times a second.
  m_time = 0;
}

void EffectRipple::SetTexture(std::shared_ptr<Engine::Texture> t) {
  texture = std::move(t);
  BuildGrid();
}

void EffectRipple::BuildGrid() {
  if (!texture || !mesh_) return;
  material_->SetMainTexture(texture);
  if (!(gridSize > 0)) {
    Engine::Debug::LogWarning("EffectRipple: grid size " + std::to_string(gridSize) +
                              " is not above 0; no grid is built");
    // Empty height fields are what HasGrid tests, so this switches off steps, touches and anchor
    // changes.
    src_.clear();
    dst_.clear();
    return;
  }
  // A 256 by 128 texture with grid size 8 and scale 1 gives 33 columns, 17 rows, a width of 2.56
  // and a height of 1.28. `m_ratio` is then 0.01 units per texture pixel and `m_gridSize` 0.08
  // units.
  const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
  row = static_cast<int>(std::ceil(th / gridSize)) + 1;
  col = static_cast<int>(std::ceil(tw / gridSize)) + 1;
  width = textureScale * tw / 100;
  height = textureScale * th / 100;
  m_ratio = height / th;
  m_gridSize = gridSize * m_ratio;
  vertices_ = GridMesh::Positions(col, row, width, height, anchor);
  uvs_ = GridMesh::TexCoords(col, row);
  triangles_ = GridMesh::Triangles(col, row);
  // Step offsets these flat coordinates afresh each time, so shifts never add up.
  org_uvs = uvs_;
  src_.assign(static_cast<std::size_t>(row) * static_cast<std::size_t>(col), 0.f);
  dst_ = src_;
  // Cleared first because the old triangles could point past the end of a smaller vertex list.
  mesh_->Clear();
  mesh_->vertices = vertices_;
  mesh_->uv = uvs_;
  mesh_->triangles = triangles_;
  mesh_->RecalculateBounds();
}

// Heights and texture coordinates are untouched, so running ripples go on across the move.
void EffectRipple::SetAnchor(float anchorX, float anchorY) {
  anchor = {anchorX, anchorY};
  if (!HasGrid()) return;
  vertices_ = GridMesh::Positions(col, row, width, height, anchor);
  mesh_->vertices = vertices_;
  mesh_->RecalculateBounds();
}

void EffectRipple::SetRippleStrength(float strength) {
  if (!(strength >= 0.75f)) {
    Engine::Debug::LogWarning("EffectRipple: ripple strength " + std::to_string(strength) +
                              " is below 0.75, where the water would grow without end; kept " +
                              std::to_string(rippleStrength));
    return;
  }
  rippleStrength = strength;
  // Strength 8 gives 0.4375, 1 gives 0, and ever larger values approach 0.5, where waves fade most
  // slowly.
  m_rippleStrength = 0.5f - 0.5f / strength;
}

void EffectRipple::Step() {
  if (!HasGrid()) return;
  const float k = m_rippleStrength, q = m_kTexCoord;
  auto S = [&](int i, int j) { return src_[static_cast<std::size_t>(i * col + j)]; };
  for (int i = 1; i < row - 1; ++i) {
    for (int j = 1; j < col - 1; ++j) {
      std::size_t at = static_cast<std::size_t>(i * col + j);
      // Before the write, `dst_` holds the heights from one step before `src_`, which gives the
      // wave its momentum. With k 0.4375, a lone -512 in still water makes its four neighbours
      // -224 and itself 0; the step after brings it to 56.
      dst_[at] = k * (S(i - 1, j) + S(i + 1, j) + S(i, j - 1) + S(i, j + 1) - 2 * dst_[at]);
      uvs_[at] = {org_uvs[at].x + q * (S(i - 1, j) - S(i + 1, j)), org_uvs[at].y + q * (S(i, j - 1) - S(i, j + 1))};
    }
  }
  mesh_->uv = uvs_;
  // The new heights become current and the former ones stay as the history the next step needs.
  std::swap(src_, dst_);
}

void EffectRipple::DoTouch(float strength, float radius) { DoTouch(Engine::Input::mousePosition(), strength, radius); }

void EffectRipple::DoTouch(Engine::Vector3 screenPos, float strength, float radius) {
  if (!HasGrid()) return;
  Engine::Camera* camera = Engine::Camera::main();
  if (!camera) {
    Engine::Debug::LogWarning("EffectRipple: no main camera to place a touch");
    return;
  }
  // Texture pixels become local units, the measure of the grid's vertices.
  const float r = radius * m_ratio;
  Engine::Vector3 local = transform()->InverseTransformPoint(camera->ScreenToWorldPoint(screenPos));
  // Adding this turns pivot-based positions into distances from the grid's lower-left corner,
  // which the row and column window needs.
  const Engine::Vector2 origin{anchor.x * width, anchor.y * height};
  const Engine::Vector2 p{local.x + origin.x, local.y + origin.y};
  // The window only narrows the search. With p.y 0.64, r 0.1 and cells of 0.08 it covers rows 7 to
  // 10, and the distance test below then drops row 10.
  const int i0 = Bound(std::floor((p.y - r) / m_gridSize) + 1, 1, row - 2);
  const int i1 = Bound(std::ceil((p.y + r) / m_gridSize), 1, row - 2);
  const int j0 = Bound(std::floor((p.x - r) / m_gridSize) + 1, 1, col - 2);
  const int j1 = Bound(std::ceil((p.x + r) / m_gridSize), 1, col - 2);
  for (int i = i0; i <= i1; ++i) {
    for (int j = j0; j <= j1; ++j) {
      const Engine::Vector3& v = vertices_[static_cast<std::size_t>(i * col + j)];
      const float d = std::hypot(p.x - (v.x + origin.x), p.y - (v.y + origin.y));
      // A cosine falloff pushes the surface down: strength 512 takes 512 at the centre, 256 at
      // half the radius and nearly nothing at the rim, so no sharp edge forms.
      if (d < r)
        src_[static_cast<std::size_t>(i * col + j)] -=
            strength * (0.5f + 0.5f * std::cos(std::numbers::pi_v<float> * d / r));
    }
  }
}

}  // namespace Lumeko::Modules::Effect
