// CPU skinning: skinned vertices against hand-computed ones for one and two bones, weights that do not
// sum to 1 or point nowhere, bounds, baking, copies that take their own bones, and the drawn pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Quaternion.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/SkinnedMeshRenderer.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;

namespace {

class SkinnedMeshRendererTest : public Lumeko::Testing::EngineFixture {
 protected:
  // A strip of four vertices along x (0, 1, 2, 3), two bones at x 0 and x 2; vertex weights as given.
  void SetUp() override {
    EngineFixture::SetUp();
    root_ = &GameObject::Create("root");
    bone0_ = &GameObject::Create("bone0");
    bone1_ = &GameObject::Create("bone1");
    bone0_->transform()->SetParent(root_->transform(), false);
    bone1_->transform()->SetParent(bone0_->transform(), false);
    bone1_->transform()->SetLocalPosition({2, 0, 0});
    mesh_ = std::make_shared<Mesh>();
    mesh_->vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    mesh_->triangles = {0, 1, 2, 1, 2, 3};
    // Bind poses: the inverse of each bone's world matrix at bind time.
    mesh_->bindposes = {Matrix4x4::identity(), Matrix4x4::TRS({2, 0, 0}, Quaternion::identity(), {1, 1, 1}).inverse()};
    renderer_ = &root_->AddComponent<SkinnedMeshRenderer>();
    renderer_->SetSharedMesh(mesh_);
    renderer_->bones = {bone0_->transform(), bone1_->transform()};
    renderer_->rootBone = bone0_->transform();
  }
  static BoneWeight W(int i0, float w0, int i1 = 0, float w1 = 0) {
    BoneWeight w;
    w.boneIndex0 = i0, w.weight0 = w0, w.boneIndex1 = i1, w.weight1 = w1;
    return w;
  }
  static void ExpectNear(Vector3 got, Vector3 want, const char* why) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << why;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << why;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << why;
  }
  GameObject *root_ = nullptr, *bone0_ = nullptr, *bone1_ = nullptr;
  std::shared_ptr<Mesh> mesh_;
  SkinnedMeshRenderer* renderer_ = nullptr;
};

TEST_F(SkinnedMeshRendererTest, VerticesFollowTheirWeightedBones) {
  mesh_->boneWeights = {W(0, 1), W(0, 1), W(0, 0.5f, 1, 0.5f), W(1, 1)};
  ExpectNear(renderer_->SkinnedVertices()[3], {3, 0, 0}, "in the bind pose nothing moves");
  // The second bone turns 90 degrees about z at x 2: a vertex 1 to its right goes 1 above it.
  bone1_->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 90));
  auto v = renderer_->SkinnedVertices();
  ExpectNear(v[0], {0, 0, 0}, "first bone only");
  ExpectNear(v[1], {1, 0, 0}, "first bone only");
  ExpectNear(v[2], {2, 0, 0}, "half and half, both put it at the joint");
  ExpectNear(v[3], {2, 1, 0}, "turned with the second bone");
  // Moving the first bone carries its child and every vertex; scaling the root scales the result.
  bone0_->transform()->SetLocalPosition({0, 5, 0});
  root_->transform()->SetLocalScale({2, 2, 2});
  v = renderer_->SkinnedVertices();
  ExpectNear(v[1], {2, 10, 0}, "scaled root, moved bone");
  ExpectNear(v[3], {4, 12, 0}, "child bone through both");
  // A half weight on each of two apart bones lands halfway between where each puts the vertex.
  mesh_->boneWeights[3] = W(0, 0.5f, 1, 0.5f);
  ExpectNear(renderer_->SkinnedVertices()[3], {(6 + 4) / 2.f, (10 + 12) / 2.f, 0}, "blend of the two");
}

TEST_F(SkinnedMeshRendererTest, UnusableWeightsFallBackToTheRenderer) {
  root_->transform()->SetPosition({10, 0, 0});
  bone0_->transform()->SetLocalPosition({0, 1, 0});
  struct Case {
    const char* why;
    BoneWeight w;
    Vector3 expected;  // vertex 1 (x 1)
  } cases[] = {
      {"weights summing to 2 are normalized", W(0, 1, 0, 1), {11, 1, 0}},
      {"zero weights: the renderer's transform", W(0, 0), {11, 0, 0}},
      {"a bone index past the bones", W(7, 1), {11, 0, 0}},
      {"a negative bone index", W(-1, 1), {11, 0, 0}},
      {"one bad influence is dropped, the other kept", W(9, 0.5f, 0, 0.5f), {11, 1, 0}},
  };
  for (const Case& c : cases) {
    mesh_->boneWeights = {W(0, 1), c.w, W(0, 1), W(0, 1)};
    ExpectNear(renderer_->SkinnedVertices()[1], c.expected, c.why);
  }
  mesh_->boneWeights = {W(0, 1)};  // not one per vertex
  ExpectNear(renderer_->SkinnedVertices()[3], {13, 0, 0}, "weights that do not match the vertices");
  mesh_->boneWeights = {W(0, 1), W(0, 1), W(0, 1), W(1, 1)};
  Object::DestroyImmediate(bone1_);
  ExpectNear(renderer_->SkinnedVertices()[3], {13, 0, 0}, "a destroyed bone");
  mesh_->bindposes.clear();
  ExpectNear(renderer_->SkinnedVertices()[0], {10, 0, 0}, "no bind poses");
}

TEST_F(SkinnedMeshRendererTest, BoundsBakeAndCopies) {
  mesh_->boneWeights = {W(0, 1), W(0, 1), W(1, 1), W(1, 1)};
  bone1_->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 90));  // vertices 2, 3 at (2,0), (2,1)
  root_->transform()->SetPosition({0, 0, 3});
  Bounds b = renderer_->bounds();
  ExpectNear(b.min(), {0, 0, 3}, "world min");
  ExpectNear(b.max(), {2, 1, 3}, "world max");
  ExpectNear(renderer_->localBounds().max(), {2, 1, 0}, "in the root bone's space");
  Mesh baked;
  renderer_->BakeMesh(baked);
  ASSERT_EQ(baked.vertexCount(), 4);
  ExpectNear(baked.vertices[3], {2, 1, 0}, "baked in the renderer's space");
  EXPECT_EQ(baked.triangles, mesh_->triangles);
  EXPECT_TRUE(baked.boneWeights.empty());

  GameObject& copy = Object::Instantiate(*root_);
  auto* r = copy.GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->bones.size(), 2u);
  EXPECT_NE(r->bones[1].Get(), bone1_->transform()) << "the copy's own bones";
  EXPECT_EQ(r->bones[1].Get()->gameObject()->name(), "bone1");
  EXPECT_EQ(r->rootBone.Get(), r->bones[0].Get());
  r->bones[1].Get()->SetLocalRotation(Quaternion::identity());
  ExpectNear(r->SkinnedVertices()[3], {3, 0, 3}, "bending the copy's bone");
  ExpectNear(renderer_->SkinnedVertices()[3], {2, 1, 3}, "leaves the original bent as it was");

  DrawGeometry g;
  ASSERT_TRUE(renderer_->Geometry(g));
  EXPECT_EQ(g.indices.size(), 6u);
  ExpectNear(g.vertices[3].position, {2, 1, 3}, "drawn where skinned");
}

}  // namespace
