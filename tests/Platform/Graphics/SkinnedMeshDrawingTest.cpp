// A skinned mesh drawn by the frame renderer: the pixels follow the bent mesh, not its bind pose.
#include <gtest/gtest.h>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Quaternion.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/SkinnedMeshRenderer.h"
#include "Platform/Render/Renderer.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;

namespace {

constexpr int kW = 100, kH = 100;  // an orthographic size of 5: 10 pixels a unit, origin at the centre

class SkinnedMeshDrawingTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Screen::SetResolution(kW, kH);
    ASSERT_TRUE(Render::Renderer::Start());
    GameObject& cam = GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform()->SetPosition({0, 0, -10});
    cam.AddComponent<Camera>().backgroundColor = Color(0, 0, 0, 1);
  }
  void TearDown() override {
    Render::Renderer::Stop();
    EngineFixture::TearDown();
  }
  static bool Lit(int x, int y) {  // pixel from the top-left
    std::vector<std::uint8_t> px;
    EXPECT_TRUE(Render::Renderer::ReadScreen(x, y, 1, 1, px));
    return px[0] > 128;
  }
};

TEST_F(SkinnedMeshDrawingTest, PixelsFollowTheBentArm) {
  // An arm of two squares from x 0 to 2 (units), 1 high; the right half rides the second bone at x 1.
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {2, 1, 0}, {2, 0, 0}};
  mesh->colors.assign(6, Color(1, 1, 1, 1));
  mesh->triangles = {0, 1, 2, 2, 3, 0, 3, 2, 4, 4, 5, 3};
  BoneWeight a, b;
  a.weight0 = 1;
  b.boneIndex0 = 1, b.weight0 = 1;
  mesh->boneWeights = {a, a, a, a, b, b};
  mesh->bindposes = {Matrix4x4::identity(), Matrix4x4::TRS({1, 0, 0}, Quaternion::identity(), {1, 1, 1}).inverse()};
  GameObject& shoulder = GameObject::Create("shoulder");
  GameObject& elbow = GameObject::Create("elbow");
  elbow.transform()->SetParent(shoulder.transform(), false);
  elbow.transform()->SetLocalPosition({1, 0, 0});
  auto& r = GameObject::Create("arm").AddComponent<SkinnedMeshRenderer>();
  r.SetSharedMesh(mesh);
  r.bones = {shoulder.transform(), elbow.transform()};
  Frames(1);
  // Unbent: lit from x 0 to 2 units at y 0.5 (pixels 50..70 across, row 45).
  EXPECT_TRUE(Lit(55, 45));
  EXPECT_TRUE(Lit(65, 45));
  EXPECT_FALSE(Lit(75, 45));
  // The elbow turns 90 degrees clockwise: the forearm's far corners go from (2, 1) and (2, 0) to (2, -1)
  // and (1, -1), so it hangs below the elbow.
  elbow.transform()->SetLocalRotation(Quaternion::Euler(0, 0, -90));
  Frames(1);
  EXPECT_TRUE(Lit(55, 45)) << "the upper arm stays";
  EXPECT_FALSE(Lit(65, 45)) << "the forearm left its bind place";
  EXPECT_TRUE(Lit(62, 55)) << "and hangs below the elbow";
}

}  // namespace
