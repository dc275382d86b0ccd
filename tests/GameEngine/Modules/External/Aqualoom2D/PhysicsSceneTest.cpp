// A physics scene from a scene document, end to end: ground, boxes and a pendulum built by the real
// document reader, references within the document and to setting and sprite assets, a Lua contact
// handler reached by bare type names under CS, and settled water drawn by the real renderer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Modules/External/Aqualoom2D/AQBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQManager.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQSceneComponents.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureBox.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointRevolute.h"
#include "GameEngine/Modules/External/Aqualoom2D/ParticleDrawingScripts/AQDrawParticleSystem.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleSystem.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/CatalogReader.h"
#include "Platform/Assets/GameObjectTemplate.h"
#include "Platform/Assets/SettingsAsset.h"
#include "Platform/Assets/Sprite.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/CoreBindings.h"
#include "Platform/Core/Screen.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Lua/LuaEnv.h"
#include "Platform/Render/Renderer.h"
#include "tests/GameEngine/Modules/External/Aqualoom2D/PhysicsFixture.h"
#include "tests/Support/Files/Files.h"

namespace {

using Engine::GameObject;

const char* kScene = R"({"name":"Pendulum","objects":[
  {"name":"Manager","components":[{"type":"AQManager","UseContactListener":true,"Gravity":{"x":0,"y":-10}}]},
  {"id":"ground","name":"Ground","position":[0,-1,0],"components":[
    {"type":"AQBody","BodyType":0},
    {"type":"AQFixtureBox","Size":{"x":20,"y":1},"PhysMaterial":{"asset":"Materials/Bouncy.asset"}}]},
  {"id":"bob","name":"Bob","position":[2,3,0],"rotation":[0,0,45],"components":[
    {"type":"AQBody","BodyType":1},{"type":"AQFixtureBox"}]},
  {"name":"Pivot","position":[0,3,0],"components":[
    {"type":"AQJointRevolute","BodyA":{"ref":"ground"},"BodyB":{"ref":"bob"},"Unknown":1}]},
  {"name":"Box","position":[-3,2,0],"components":[{"type":"AQBody","BodyType":1},
    {"type":"AQFixtureBox","Size":{"x":0.5,"y":0.5},"Density":"heavy"}]}
]})";

class PhysicsScene : public PhysicsTest::PhysicsFixture {
 protected:
  static constexpr const char* kPackageAssets = "Demo/package/assets/Kv2App/Common/physics.bundle/";

  void SetUp() override {
    PhysicsFixture::SetUp();
    Aqualoom2D::RegisterSceneComponents();
    Engine::Assets::SceneDocument::SetAssetLoader(
        [this](const std::string& address, Engine::Assets::AssetKind kind) -> std::shared_ptr<Engine::Assets::Asset> {
          loads.push_back(address);
          // Sprites are the package's own files, decoded as the asset layer decodes them.
          if (kind == Engine::Assets::AssetKind::Sprite) {
            std::string png = Lumeko::Tests::ReadFileText(Lumeko::Tests::SourcePath(kPackageAssets + address));
            return std::make_shared<Engine::Assets::Sprite>(address, Engine::Assets::Texture2D::FromPng(address, png));
          }
          EXPECT_EQ(kind, Engine::Assets::AssetKind::Settings);
          return Engine::Assets::SettingsAsset::FromJson(
              address, R"({"$type":"Engine.PhysicsMaterial2D","bounciness":0.75,"friction":0.5})");
        });
  }
  void TearDown() override {
    Engine::Assets::SceneDocument::SetAssetLoader({});
    PhysicsFixture::TearDown();
  }
  void Load(const char* text) {
    auto doc = Lumeko::Modules::Addressable::CatalogReader::ReadDocument(text);
    Scene([doc] { Engine::Assets::SceneDocument::BuildAll(doc.roots, {}); });
  }
  std::vector<std::string> loads;
};

TEST_F(PhysicsScene, ADocumentBuildsTheWorldWithItsReferences) {
  Load(kScene);
  GameObject* bob = GameObject::Find("Bob");
  ASSERT_NE(bob, nullptr);
  auto* joint = GameObject::Find("Pivot")->GetComponent<AQJointRevolute>();
  EXPECT_EQ(joint->BodyA.Get(), GameObject::Find("Ground"));  // resolved across roots
  EXPECT_EQ(joint->BodyB.Get(), bob);
  EXPECT_NE(joint->ThingPtr, 0);
  auto* groundBox = GameObject::Find("Ground")->GetComponent<AQFixtureBox>();
  ASSERT_TRUE(groundBox->PhysMaterial);
  EXPECT_FLOAT_EQ(groundBox->actualRestitution, 0.75f);
  EXPECT_EQ(loads, std::vector<std::string>{"Materials/Bouncy.asset"});
  EXPECT_NEAR(bob->transform()->eulerAngles().z, 45.0f, 1e-3);
  EXPECT_TRUE(Logged("AQJointRevolute has no member 'Unknown'"));
  EXPECT_TRUE(Logged("AQFixtureBox.Density"));
  // The pendulum swings on its pivot: the bob stays 2 units from it.
  Steps(90);
  Engine::Vector3 p = bob->transform()->position();
  EXPECT_NEAR(std::hypot(p.x, p.y - 3), 2.0f, 0.05f);
  EXPECT_LT(p.y, 3.0f);
}

TEST_F(PhysicsScene, ALuaHandlerSeesTheContactsOfItsBody) {
  Engine::RegisterCoreBindings();
  Load(kScene);
  Engine::Lua::LuaEnv env;
  env.DoString(R"(
    hits, first = 0, nil
    local box = CS.Engine.GameObject.Find("Box"):GetComponent(typeof(CS.AQBody))
    box:RegisterHandler(function(c)
      hits = hits + 1
      first = first or (c.BodyAIndex .. "/" .. c.BodyBIndex .. "/" .. tostring(c.IsTouching))
    end)
    boxIndex = box.myIndex
    kind = tostring(box.BodyType)
  )");
  Steps(120);
  auto r = env.DoString("return hits, first, boxIndex, kind");
  EXPECT_GE(r[0].As<int>(), 1);
  std::string first = r[1].As<std::string>();
  int box = r[2].As<int>();
  EXPECT_NE(first.find(std::to_string(box)), std::string::npos) << first;
  EXPECT_NE(first.find("true"), std::string::npos) << first;
  EXPECT_EQ(r[3].As<std::string>(), "1");
}

TEST_F(PhysicsScene, APrefabCopyLandsWhereItIsAsked) {
  auto doc = Lumeko::Modules::Addressable::CatalogReader::ReadDocument(
      R"({"objects":[{"name":"Crate","position":[9,9,0],"components":[{"type":"AQBody","BodyType":1}]}]})");
  Engine::Assets::GameObjectTemplate crate("Crate", doc.roots[0]);
  Scene([] {});
  GameObject& copy = crate.Instantiate({1, 2, 0}, Engine::Quaternion::Euler(0, 0, 30));
  EXPECT_EQ(copy.transform()->position(), (Engine::Vector3{1, 2, 0}));
  EXPECT_NEAR(copy.transform()->eulerAngles().z, 30.0f, 1e-3);
  EXPECT_NE(copy.GetComponent<AQBody>(), nullptr);
}

// A closed box of water with a floating crate, a sinking box with a Lua contact handler, a pendulum
// above the water and a drain where the water starts; the drops use the package's drop sprite.
const char* kWaterScene = R"({"name":"Water","objects":[
  {"name":"Manager","components":[{"type":"AQManager","UseContactListener":true}]},
  {"name":"Ground","position":[0,-0.25,0],"components":[
    {"type":"AQBody","BodyType":0},{"type":"AQFixtureBox","Size":{"x":5,"y":0.5}}]},
  {"name":"LeftWall","position":[-2,2,0],"components":[{"type":"AQBody"},{"type":"AQFixtureBox","Size":{"x":0.5,"y":4}}]},
  {"name":"RightWall","position":[2,2,0],"components":[{"type":"AQBody"},{"type":"AQFixtureBox","Size":{"x":0.5,"y":4}}]},
  {"name":"Crate","position":[0.9,2.6,0],"rotation":[0,0,20],"components":[
    {"type":"AQBody","BodyType":1},{"type":"AQFixtureBox","Size":{"x":0.4,"y":0.4},"Density":0.5}]},
  {"name":"Box","position":[1.5,3,0],"components":[
    {"type":"AQBody","BodyType":1},{"type":"AQFixtureBox","Size":{"x":0.3,"y":0.3},"Density":2}]},
  {"id":"hook","name":"Hook","position":[-0.6,3.6,0],"components":[{"type":"AQBody"},{"type":"AQFixtureCircle","Radius":0.05}]},
  {"id":"bob","name":"Bob","position":[0.2,3.6,0],"components":[
    {"type":"AQBody","BodyType":1},{"type":"AQFixtureCircle","Radius":0.15}]},
  {"name":"Pendulum","position":[-0.6,3.6,0],"components":[
    {"type":"AQJointRevolute","BodyA":{"ref":"hook"},"BodyB":{"ref":"bob"}}]},
  {"name":"Water","components":[{"type":"AQParticleSystem","ParticleRadius":0.05}],"children":[
    {"name":"Drops","components":[{"type":"AQDrawParticleSystem",
      "DropTexture":{"asset":"Assets/GameEngine/Modules/External/Aqualoom2D/Art/Sprites/dropTexture.png"}}]},
    {"name":"Block","position":[-0.5,1,0],"components":[
      {"type":"AQParticleGroupBox","Size":{"x":2,"y":1.2},"_Color":{"r":0.2,"g":0.6,"b":1,"a":1}}]}]},
  {"name":"Drain","position":[-1.2,1.4,0],"components":[
    {"type":"AQFixtureBox","Size":{"x":0.4,"y":0.4}},{"type":"AQParticleDestroyer"}]}
]})";

class WaterScene : public PhysicsScene {
 protected:
  static constexpr int kSize = 200;  // screen pixels each way: 40 to a world unit
  void TearDown() override {
    Engine::Render::Renderer::Stop();
    PhysicsScene::TearDown();
  }
  // The scene with a camera looking at the box over a black background.
  void LoadWithCamera() {
    auto doc = Lumeko::Modules::Addressable::CatalogReader::ReadDocument(kWaterScene);
    Scene([doc] {
      Engine::Assets::SceneDocument::BuildAll(doc.roots, {});
      GameObject& cam = Object("Main Camera", {0, 2, -10});
      cam.SetTag("MainCamera");
      auto& camera = cam.AddComponent<Engine::Camera>();
      camera.clearFlags = Engine::CameraClearFlags::SolidColor;
      camera.backgroundColor = Engine::Color(0, 0, 0, 1);
      camera.orthographicSize = 2.5f;
    });
  }
  using Pixel = PhysicsTest::Pixel;
  static std::vector<Pixel> Frame() { return PhysicsTest::ScreenPixels(kSize); }
};

TEST_F(WaterScene, SettledWaterIsDrawnAsDropsWhereItsParticlesAre) {
  Engine::RegisterCoreBindings();
  Engine::Screen::SetResolution(kSize, kSize);
  LoadWithCamera();
  Engine::Lua::LuaEnv env;
  env.DoString(R"(
    hits, drained = 0, 0
    local find = CS.Engine.GameObject.Find
    find("Box"):GetComponent(typeof(CS.AQBody)):RegisterHandler(function(c) hits = hits + 1 end)
    find("Drain"):GetComponent(typeof(CS.AQParticleDestroyer)):SetDestroyListener(function(counts)
      drained = drained + counts[1]
    end)
  )");
  Steps(600);  // ten seconds: the water has settled
  auto* sys = GameObject::Find("Water")->GetComponent<AQParticleSystem>();
  auto* drawer = GameObject::Find("Drops")->GetComponent<AQDrawParticleSystem>();
  auto r = env.DoString("return hits, drained");
  EXPECT_GT(r[0].As<int>(), 0) << "the sinking box's handler saw the ground";
  EXPECT_GT(r[1].As<int>(), 0) << "the drain took the water under it";

  // The drops: one per particle, each showing the package's drop sprite.
  ASSERT_TRUE(drawer->DropTexture);
  ASSERT_TRUE(drawer->DropTexture->texture());
  EXPECT_EQ(drawer->DropTexture->texture()->width(), 64);
  ASSERT_GT(sys->Particles.size(), 200u);
  ASSERT_EQ(drawer->activePool.size(), sys->Particles.size());
  // The drained water's drops are hidden, left where the drain took them: above the water line.
  EXPECT_EQ(static_cast<int>(drawer->deactivePool.size()), r[1].As<int>());
  EXPECT_TRUE(std::all_of(drawer->activePool.begin(), drawer->activePool.end(),
                          [&](const auto& h) { return h.Get() && h.Get()->sprite() == drawer->DropTexture; }));
  // A 64-pixel sprite at 100 pixels a unit, scaled 8 radii across: 0.2 units each side of its particle.
  EXPECT_NEAR(drawer->activePool.front().Get()->transform()->lossyScale().x, 0.625f, 1e-5);
  const float half = 0.2f, pixel = 1.0f / 40;

  // The water settled in the box, under a line well below where the block started (1.6).
  float line = 0;
  for (const auto& p : sys->Particles) {
    EXPECT_GT(p->Position.x, -1.75f - 0.01f);
    EXPECT_LT(p->Position.x, 1.75f + 0.01f);
    EXPECT_GT(p->Position.y, -0.01f);
    line = std::max(line, p->Position.y);
  }
  EXPECT_LT(line, 1.0f);

  ASSERT_TRUE(Engine::Render::Renderer::Start());
  ASSERT_TRUE(Engine::Render::Renderer::RenderFrame());
  std::vector<Pixel> px = Frame();
  Engine::Camera* camera = Engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  auto at = [&](Engine::Vector3 world) {
    Engine::Vector3 s = camera->WorldToScreenPoint(world);
    int x = static_cast<int>(std::floor(s.x)), y = static_cast<int>(std::floor(s.y));
    return px[static_cast<std::size_t>(std::clamp(y, 0, kSize - 1)) * kSize + std::clamp(x, 0, kSize - 1)];
  };
  // The particles' colour (51, 153, 255) blended over black: some share of it in every channel, give or
  // take the few units that stacked 8-bit blends of overlapping drops drift by.
  auto dropColoured = [](const Pixel& p) {
    return p.b > 0 && std::abs(p.r * 5 - p.b) <= 25 && std::abs(p.g * 5 - p.b * 3) <= 25;
  };

  // Under every particle, the drop sprite's opaque centre in the particle's colour.
  for (const auto& p : sys->Particles) {
    Pixel c = at(p->Position);
    ASSERT_TRUE(std::abs(c.r - 51) <= 5 && std::abs(c.g - 153) <= 5 && c.b >= 250)
        << "(" << c.r << ", " << c.g << ", " << c.b << ") at " << p->Position.x << ", " << p->Position.y;
  }
  // Every drawn pixel is a drop's, within its sprite of some particle; none above the water line.
  int drawn = 0, stray = 0, above = 0, otherColour = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const Pixel& c = px[static_cast<std::size_t>(y) * kSize + x];
      if (c.r == 0 && c.g == 0 && c.b == 0) continue;
      ++drawn;
      if (!dropColoured(c)) ++otherColour;
      Engine::Vector3 w = camera->ScreenToWorldPoint({x + 0.5f, y + 0.5f, 10});
      if (w.y > line + half + pixel) ++above;
      bool reached = std::any_of(sys->Particles.begin(), sys->Particles.end(), [&](const auto& p) {
        return std::abs(w.x - p->Position.x) <= half + pixel && std::abs(w.y - p->Position.y) <= half + pixel;
      });
      if (!reached) ++stray;
    }
  EXPECT_GT(drawn, 2000) << "the water's area, some 2 square units at 1600 pixels each";
  EXPECT_EQ(otherColour, 0);
  EXPECT_EQ(stray, 0);
  EXPECT_EQ(above, 0);
}

}  // namespace
