// Particles drawn by the frame renderer: a burst's pixels stay inside its shape grown by the start size,
// translucent particles blend over what is behind them, and the sort modes order the quads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Particles/ParticleSystem.h"
#include "Platform/Particles/ParticleSystemRenderer.h"
#include "Platform/Render/Renderer.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;

namespace {

constexpr int kW = 128, kH = 128;
constexpr float kPixelsPerUnit = kH / 10.0f;  // an orthographic size of 5

class ParticleDrawingTest : public Lumeko::Testing::EngineFixture {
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
  static std::vector<std::uint8_t> Screen() {
    std::vector<std::uint8_t> px;
    EXPECT_TRUE(Render::Renderer::ReadScreen(0, 0, kW, kH, px));
    return px;
  }
};

TEST_F(ParticleDrawingTest, ABurstStaysInsideItsShapeGrownByTheStartSize) {
  struct Case {
    const char* why;
    ParticleSystemShapeType shape;
    float halfX, halfY;  // the shape's bounds around the system, world units
  } cases[] = {
      {"circle of radius 2", ParticleSystemShapeType::Circle, 2, 2},
      {"box of 3 x 1", ParticleSystemShapeType::Box, 1.5f, 0.5f},
      {"edge of radius 3", ParticleSystemShapeType::SingleSidedEdge, 3, 0},
  };
  const float size = 0.6f;
  const Vector3 at{-1, 0.5f, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ParticleSystem& ps = GameObject::Create("burst").AddComponent<ParticleSystem>();
    ps.main.playOnAwake = false;
    ps.main.startSpeed = 0.0f;
    ps.main.startSize = size;
    ps.main.startRotation = MinMaxCurve(0, 6.2831853f);
    ps.main.startColor = Color(1, 1, 1, 1);
    ps.emission.rateOverTime = 0.0f;
    ps.emission.bursts = {ParticleSystemBurst{0, 200.0f, 1, 0.01f, 1}};
    ps.shape.shapeType = c.shape;
    ps.shape.radius = 2;
    if (c.shape == ParticleSystemShapeType::SingleSidedEdge) ps.shape.radius = 3;
    ps.shape.scale = {3, 1, 1};
    if (c.shape != ParticleSystemShapeType::Box) ps.shape.scale = {1, 1, 1};
    ps.transform()->SetPosition(at);
    ps.Play();
    Frames(1);
    ASSERT_EQ(ps.particleCount(), 200);
    auto px = Screen();
    // Bounds in pixels from the top-left; a quad's corner reaches size / sqrt(2) from its centre.
    float grow = size * 0.70710678f;
    float left = kW / 2.f + (at.x - c.halfX - grow) * kPixelsPerUnit, right = kW / 2.f + (at.x + c.halfX + grow) * kPixelsPerUnit;
    float top = kH / 2.f - (at.y + c.halfY + grow) * kPixelsPerUnit, bottom = kH / 2.f - (at.y - c.halfY - grow) * kPixelsPerUnit;
    int lit = 0, outside = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (px[(static_cast<std::size_t>(y) * kW + x) * 4] == 0) continue;
        ++lit;
        if (x + 1 < left || x > right || y + 1 < top || y > bottom) ++outside;
      }
    EXPECT_GT(lit, 100);
    EXPECT_EQ(outside, 0);
    Object::DestroyImmediate(ps.gameObject());
  }
}

TEST_F(ParticleDrawingTest, TranslucentParticlesBlendOverTheBackground) {
  ParticleSystem& ps = GameObject::Create("one").AddComponent<ParticleSystem>();
  ps.main.playOnAwake = false;
  ps.main.startSpeed = 0.0f;
  ps.main.startSize = 2.0f;
  ps.main.startColor = Color(1, 0, 0, 0.5f);
  ps.emission.rateOverTime = 0.0f;
  ps.shape.enabled = false;  // at the system's position
  ps.Emit(1);
  Frames(1);
  auto px = Screen();
  const std::uint8_t* centre = &px[(static_cast<std::size_t>(kH / 2) * kW + kW / 2) * 4];
  EXPECT_NEAR(centre[0], 128, 2) << "half red over black";
  EXPECT_EQ(centre[1], 0);
  ps.Emit(1);
  Frames(1);
  px = Screen();
  centre = &px[(static_cast<std::size_t>(kH / 2) * kW + kW / 2) * 4];
  EXPECT_NEAR(centre[0], 191, 2) << "a second one over the first";
  EXPECT_EQ(px[0], 0) << "outside the quad";
}

TEST_F(ParticleDrawingTest, SortModesOrderTheQuads) {
  ParticleSystem& ps = GameObject::Create("sorted").AddComponent<ParticleSystem>();
  ps.main.playOnAwake = false;
  ps.main.startLifetime = 10.0f;
  ps.main.startSpeed = 1.0f;
  ps.shape.shapeType = ParticleSystemShapeType::Box;  // along +Z: later ones nearer the far side
  ps.shape.scale = {0, 0, 0};
  ps.emission.rateOverTime = 10.0f;
  ps.Play();
  Frames(63);  // ten, of ages 0.95 down to 0.05
  auto* r = ps.GetComponent<ParticleSystemRenderer>();
  auto ages = [&](ParticleSystemSortMode mode) {
    r->sortMode = mode;
    DrawGeometry g;
    EXPECT_TRUE(r->Geometry(g));
    std::vector<float> out;  // z of each quad in draw order: speed 1 from z 0, so its age
    for (std::size_t i = 0; i < g.vertices.size(); i += 4) out.push_back(g.vertices[i].position.z);
    return out;
  };
  auto oldestInFront = ages(ParticleSystemSortMode::OldestInFront);
  ASSERT_EQ(oldestInFront.size(), 10u);
  EXPECT_TRUE(std::is_sorted(oldestInFront.begin(), oldestInFront.end())) << "youngest first, oldest drawn last";
  auto youngestInFront = ages(ParticleSystemSortMode::YoungestInFront);
  EXPECT_TRUE(std::is_sorted(youngestInFront.rbegin(), youngestInFront.rend()));
  // The camera at z -10: the farthest (the oldest, at the largest z) is drawn first.
  auto distance = ages(ParticleSystemSortMode::Distance);
  EXPECT_TRUE(std::is_sorted(distance.rbegin(), distance.rend()));
  EXPECT_EQ(r->bounds().center.x, 0);
  EXPECT_NEAR(r->bounds().extents.z, 0.45f, 1e-3f) << "from the youngest to the oldest";
}

}  // namespace
