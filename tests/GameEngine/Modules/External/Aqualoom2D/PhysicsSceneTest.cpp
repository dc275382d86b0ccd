// A physics scene from a scene document, end to end: ground, boxes and a pendulum built by the real
// document reader, references within the document and to a setting asset, and a Lua contact handler
// reached by bare type names under CS.
#include <memory>
#include <string>

#include "GameEngine/Modules/External/Aqualoom2D/AQBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQManager.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQSceneComponents.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureBox.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointRevolute.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/CatalogReader.h"
#include "Platform/Assets/GameObjectTemplate.h"
#include "Platform/Assets/SettingsAsset.h"
#include "Platform/Core/CoreBindings.h"
#include "Platform/Lua/LuaEnv.h"
#include "tests/GameEngine/Modules/External/Aqualoom2D/PhysicsFixture.h"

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
  void SetUp() override {
    PhysicsFixture::SetUp();
    Aqualoom2D::RegisterSceneComponents();
    Engine::Assets::SceneDocument::SetAssetLoader([this](const std::string& address, Engine::Assets::AssetKind kind) {
      loads.push_back(address);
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

}  // namespace
