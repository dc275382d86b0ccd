// The grid mesh sprite.
#include "GameEngine/Modules/Internal/Effect/MeshSprite.h"

#include <string>

#include "GameEngine/Modules/Internal/Effect/GridMesh.h"
#include "Platform/Assets/Shader.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Graphics/MeshFilter.h"
#include "Platform/Graphics/MeshRenderer.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Modules {

namespace {
// Adds a component only when the object has none of that type, so repeated calls do not pile up
// duplicates.
template <class C>
C& Beside(Engine::GameObject& go) {
  if (C* c = go.GetComponent<C>()) return *c;
  return go.AddComponent<C>();
}

// A grid needs two vertices a side; fewer divides by zero.
int AtLeastTwo(int n, const char* what) {
  if (n >= 2) return n;
  Engine::Debug::LogWarning(std::string("MeshSprite: ") + what + " " + std::to_string(n) + " is below 2; 2 is used");
  return 2;
}
}  // namespace

void MeshSprite::Awake() {
  Beside<Engine::MeshFilter>(*gameObject());
  Beside<Engine::MeshRenderer>(*gameObject());
  SetTexture(texture);
  if (meshSpriteType == MeshSpriteType::Triangles) {
    UpdateMeshData();
    return;
  }
  if ((width < 0 || height < 0) && !texture) {
    Engine::Debug::LogWarning("MeshSprite: " + gameObject()->name() +
                              " takes its size from a texture it does not have; no grid is built");
    return;
  }
  // Each negative side is resolved on its own, so a set width survives beside a height taken from
  // the texture: 256 pixels give 2.56 units.
  if (width < 0) width = static_cast<float>(texture->width()) / 100;
  if (height < 0) height = static_cast<float>(texture->height()) / 100;
  BuildGrid();
  UpdateMeshData();
}

// Adopts the mesh already on the filter before making a new one, so edits made through this sprite
// reach whatever else shares that mesh. The result is cached: a mesh put on the filter later is
// not picked up.
std::shared_ptr<Engine::Mesh> MeshSprite::GetMesh() {
  if (m_mesh) return m_mesh;
  auto& filter = Beside<Engine::MeshFilter>(*gameObject());
  m_mesh = filter.sharedMesh();
  if (!m_mesh) {
    m_mesh = std::make_shared<Engine::Mesh>("MeshSprite");
    filter.SetSharedMesh(m_mesh);
  }
  return m_mesh;
}

std::shared_ptr<Engine::Material> MeshSprite::GetMaterial() {
  if (m_material) return m_material;
  auto& renderer = Beside<Engine::MeshRenderer>(*gameObject());
  m_material = renderer.sharedMaterial();
  if (!m_material) {
    m_material = std::make_shared<Engine::Material>(Engine::Shader::Find("Sprites/Default"));
    renderer.SetSharedMaterial(m_material);
  }
  return m_material;
}

void MeshSprite::UpdateMeshData() {
  auto mesh = GetMesh();
  // Cleared first so that the old triangles do not stand against a new, possibly shorter vertex
  // array.
  mesh->Clear();
  mesh->vertices = vertices;
  mesh->uv = uvs;
  mesh->triangles = triangles;
  mesh->RecalculateBounds();
}

void MeshSprite::SetTexture(std::shared_ptr<Engine::Texture> t) {
  if (t) GetMaterial()->SetMainTexture(std::move(t));
}

void MeshSprite::SetMeshData(std::vector<Engine::Vector3> v, std::vector<Engine::Vector2> u, std::vector<int> t) {
  vertices = std::move(v);
  uvs = std::move(u);
  triangles = std::move(t);
  UpdateMeshData();
}

// Only Awake turns a negative size into the texture's, so the width and height used here must
// already be resolved.
void MeshSprite::SetMeshData(int r, int c, std::optional<float> w, std::optional<float> h,
                             std::optional<Engine::Vector2> anchorPoint) {
  row = r;
  col = c;
  if (w) width = *w;
  if (h) height = *h;
  if (anchorPoint) anchor = *anchorPoint;
  BuildGrid();
  UpdateMeshData();
}

void MeshSprite::SetUVs(std::vector<Engine::Vector2> u) {
  uvs = std::move(u);
  GetMesh()->uv = uvs;
}

void MeshSprite::SetTriangles(std::vector<int> t) {
  triangles = std::move(t);
  GetMesh()->triangles = triangles;
}

// Leaves uvs and triangles alone: with another vertex count the caller has to replace those too,
// or the indices and texture coordinates no longer fit.
void MeshSprite::SetVertices(std::vector<Engine::Vector3> v) {
  vertices = std::move(v);
  auto mesh = GetMesh();
  mesh->vertices = vertices;
  mesh->RecalculateBounds();
}

void MeshSprite::SetSize(float w, float h) {
  width = w;
  height = h;
  row = AtLeastTwo(row, "row");
  col = AtLeastTwo(col, "col");
  // Texture coordinates and triangles depend on row and col alone, so new positions are enough as
  // long as the current arrays are those of this grid.
  SetVertices(Effect::GridMesh::Positions(row, col, width, height, anchor));
}

void MeshSprite::SetAnchor(float x, float y) {
  anchor = {x, y};
  SetSize(width, height);
}

// Fills the sprite's arrays only; UpdateMeshData has to follow for the mesh to change. The raised
// counts are written back so that later calls work with the same grid size.
void MeshSprite::BuildGrid() {
  row = AtLeastTwo(row, "row");
  col = AtLeastTwo(col, "col");
  vertices = Effect::GridMesh::Positions(row, col, width, height, anchor);
  uvs = Effect::GridMesh::TexCoords(row, col);
  triangles = Effect::GridMesh::Triangles(row, col);
}

}  // namespace Lumeko::Modules
