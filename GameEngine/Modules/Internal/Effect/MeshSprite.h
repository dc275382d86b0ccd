// A textured grid mesh whose vertices, texture coordinates and triangles scripts read and replace.
//
// At creation (Awake) the texture goes on the material; a `Mesh` sprite builds its grid (a negative
// size from the texture at 100 pixels per unit), a `Triangles` sprite shows its three arrays as set.
// Row and column counts below 2 are raised to 2 (warned); a `Mesh` sprite with a negative size and no
// texture builds nothing (warned). The mesh filter and renderer beside it are added when missing.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Platform/Assets/Material.h"
#include "Platform/Assets/Texture.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Graphics/Mesh.h"

namespace Lumeko::Modules {

enum class MeshSpriteType { Mesh = 0, Triangles = 1 };

// The fields a scene sets, in their order (given to the constructor, so they hold before Awake).
struct MeshSpriteFields {
  std::shared_ptr<Engine::Texture> texture;
  MeshSpriteType meshSpriteType = MeshSpriteType::Mesh;
  int row = 2;  // vertices along x
  int col = 2;  // vertices along y
  float width = -1;
  float height = -1;
  Engine::Vector2 anchor{0.5f, 0.5f};
  std::vector<Engine::Vector3> vertices;
  std::vector<Engine::Vector2> uvs;
  std::vector<int> triangles;
};

class MeshSprite : public Engine::ScriptBehaviour, public MeshSpriteFields {
 public:
  explicit MeshSprite(MeshSpriteFields fields = {}) : MeshSpriteFields(std::move(fields)) {}

  std::shared_ptr<Engine::Mesh> GetMesh();
  std::shared_ptr<Engine::Material> GetMaterial();
  void UpdateMeshData();
  void SetTexture(std::shared_ptr<Engine::Texture> texture);
  void SetMeshData(std::vector<Engine::Vector3> vertices, std::vector<Engine::Vector2> uvs, std::vector<int> triangles);
  // Absent w, h, anchorPoint keep the fields.
  void SetMeshData(int row, int col, std::optional<float> w = std::nullopt, std::optional<float> h = std::nullopt,
                   std::optional<Engine::Vector2> anchorPoint = std::nullopt);
  void SetUVs(std::vector<Engine::Vector2> uvs);
  void SetTriangles(std::vector<int> triangles);
  void SetVertices(std::vector<Engine::Vector3> vertices);
  const std::vector<Engine::Vector2>& GetUVs() const { return uvs; }
  const std::vector<int>& GetTriangles() const { return triangles; }
  const std::vector<Engine::Vector3>& GetVertices() const { return vertices; }
  // Rebuilds the positions of the current grid only.
  void SetSize(float w, float h);
  void SetAnchor(float x, float y);

 protected:
  void Awake() override;

 private:
  void BuildGrid();
  std::shared_ptr<Engine::Mesh> m_mesh;
  std::shared_ptr<Engine::Material> m_material;
};

}  // namespace Lumeko::Modules
