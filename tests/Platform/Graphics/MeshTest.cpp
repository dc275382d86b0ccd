// Meshes and their renderers without drawing: local bounds, world bounds through the transform, the
// triangles handed to the renderer (indices outside the vertices skipped, colours white by default),
// and copies made by Instantiate (the mesh shared, an own material copied).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/Assets/Material.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/DrawGeometry.h"
#include "Platform/Graphics/MeshFilter.h"
#include "Platform/Graphics/MeshRenderer.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;

namespace {

// Fills meshes by hand and checks what comes out of them without a window: bounds, the
// DrawGeometry a MeshRenderer writes, and what Instantiate shares or copies. The data runs from a
// Mesh through a MeshFilter on the same object to the MeshRenderer, which applies the object's
// transform. Expected positions are worked out by hand from whole numbers, so they are compared
// exactly.
class MeshTest : public Lumeko::Testing::EngineFixture {};

TEST_F(MeshTest, BoundsOfTheVertices) {
  struct Case {
    const char* why;
    std::vector<Vector3> vertices;
    Vector3 min, max;
  } cases[] = {
      {"none: an empty box at the origin", {}, {0, 0, 0}, {0, 0, 0}},
      {"one point", {{1, 2, 3}}, {1, 2, 3}, {1, 2, 3}},
      {"spread over every axis", {{-1, 5, 0}, {4, -2, 1}, {0, 0, -3}}, {-1, -2, -3}, {4, 5, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Mesh m;
    // The bounds are first set to a far point, so leftovers would show. In the empty case they
    // have to go back to zero, and in the others (9, 9, 9) must not stretch the box.
    m.vertices = {{9, 9, 9}};
    m.RecalculateBounds();
    m.vertices = c.vertices;
    m.RecalculateBounds();
    EXPECT_EQ(m.bounds().min(), c.min);
    EXPECT_EQ(m.bounds().max(), c.max);
  }
  Mesh m;
  m.vertices = {{1, 1, 1}, {2, 2, 2}};
  m.triangles = {0, 1, 0};
  m.RecalculateBounds();
  // Clear resets the bounds by itself, with no RecalculateBounds after it.
  m.Clear();
  EXPECT_EQ(m.vertexCount(), 0);
  EXPECT_TRUE(m.triangles.empty());
  EXPECT_EQ(m.bounds().size(), (Vector3{0, 0, 0}));
}

TEST_F(MeshTest, TheRendererHandsOnOnlyWholeTrianglesInWorldSpace) {
  GameObject& go = GameObject::Create("Mesh");
  go.transform()->SetPosition({10, 0, 5});
  go.transform()->SetLocalScale({2, 2, 2});
  auto& renderer = go.AddComponent<MeshRenderer>();
  DrawGeometry none;
  EXPECT_FALSE(renderer.Geometry(none)) << "no filter";
  // With no mesh the bounds are still placed in the world, at the object's position.
  EXPECT_EQ(renderer.bounds().center, (Vector3{10, 0, 5}));

  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, -1}};
  mesh->colors = {Color(1, 0, 0, 1)};  // fewer than the vertices: the rest stay white
  mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Whole triangles only: one past the end, one negative, and a dangling pair are skipped.
  mesh->triangles = {0, 1, 2, 0, 2, 4, 3, -1, 0, 0, 2, 3, 1, 2};
  go.AddComponent<MeshFilter>().SetSharedMesh(mesh);
  auto material = std::make_shared<Material>();
  renderer.SetSharedMaterial(material);

  DrawGeometry g;
  ASSERT_TRUE(renderer.Geometry(g));
  // Of the triples, (0, 1, 2) and (0, 2, 3) stay. (0, 2, 4) goes because 4 is past the last
  // vertex, (3, -1, 0) for its negative index, and the final 1, 2 lacks a third corner.
  EXPECT_EQ(g.indices, (std::vector<int>{0, 1, 2, 0, 2, 3}));
  ASSERT_EQ(g.vertices.size(), 4u);
  // Scale comes before position: (1, 1, 0) * 2 + (10, 0, 5) = (12, 2, 5).
  EXPECT_EQ(g.vertices[2].position, (Vector3{12, 2, 5}));
  EXPECT_EQ(g.vertices[0].color, Color(1, 0, 0, 1));
  EXPECT_EQ(g.vertices[3].color, Color::white());
  EXPECT_EQ(g.vertices[2].uv, (Vector2{1, 1}));
  EXPECT_EQ(g.material, material);

  Bounds b = renderer.bounds();
  // The low z comes from the fourth vertex: -1 * 2 + 5 = 3.
  EXPECT_EQ(b.min(), (Vector3{10, 0, 3}));
  EXPECT_EQ(b.max(), (Vector3{12, 2, 5}));

  // Changes the mesh the filter already holds. The renderer has to see it without another
  // SetSharedMesh, and with every index past the four vertices Geometry returns false.
  mesh->triangles = {5, 6, 7};
  DrawGeometry bad;
  EXPECT_FALSE(renderer.Geometry(bad)) << "nothing left to draw";
}

TEST_F(MeshTest, InstantiateSharesTheMeshAndCopiesAnOwnMaterial) {
  GameObject& go = GameObject::Create("Mesh");
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh->triangles = {0, 1, 2};
  go.AddComponent<MeshFilter>().SetSharedMesh(mesh);
  auto& renderer = go.AddComponent<MeshRenderer>();
  renderer.sortingOrder = 7;
  // Reading material() gives this renderer a material of its own, while sharedMaterial() returns
  // the one in use. That own material is what the copy below must not share.
  renderer.material()->color = Color(0, 1, 0, 1);  // an own copy of the default material

  GameObject& copy = Object::Instantiate(go);
  auto* filter = copy.GetComponent<MeshFilter>();
  auto* r = copy.GetComponent<MeshRenderer>();
  ASSERT_NE(filter, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(filter->sharedMesh(), mesh);
  EXPECT_EQ(r->sortingOrder, 7);
  ASSERT_NE(r->sharedMaterial(), nullptr);
  EXPECT_NE(r->sharedMaterial(), renderer.sharedMaterial()) << "the copy draws with a material of its own";
  EXPECT_EQ(r->sharedMaterial()->color, Color(0, 1, 0, 1));
  // Colours the copy's material after the instantiation, which would show on the original if the
  // two were still linked.
  r->material()->color = Color(0, 0, 1, 1);
  EXPECT_EQ(renderer.sharedMaterial()->color, Color(0, 1, 0, 1)) << "changing the copy's leaves the original's";
}

}  // namespace
