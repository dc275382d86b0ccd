// A new piece takes its source's other components: a scripted component with its inspector values,
// re-run; a mesh renderer's sorting data and material; a spring joint's connected body; behaviours'
// enabled flags. Components the piece must not share (body, outlines, colliders, the slicer and its
// renderer) are left out, and so is a type without a registered constructor, with a warning.
#include <gmock/gmock.h>

#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/DataConverter.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/LuaBehaviour.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQManager.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureChainShape.h"
#include "GameEngine/Modules/External/Slicer2D/Slicer2D.h"
#include "GameEngine/Modules/External/Slicer2D/Slicer2DComponents.h"
#include "GameEngine/Modules/External/Slicer2D/Slicer2DTypes.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/MeshFilter.h"
#include "Platform/Graphics/MeshRenderer.h"
#include "Platform/Graphics/SortingLayer.h"
#include "Platform/Input/PolygonCollider2D.h"
#include "Platform/Input/Rigidbody2D.h"
#include "Platform/Input/SpringJoint2D.h"
#include "tests/GameEngine/Framework/Scripts/XLua/LuaRuntimeFixture.h"

namespace Lumeko::Testing {
namespace {

using ::testing::ElementsAre;
using Framework::XLuas::LuaBehaviour;
using Modules::External::Slice2D::Slicer2D;

class Unregistered : public Engine::ScriptBehaviour {};

class PieceCopyTest : public LuaRuntimeFixture {
 protected:
  void SetUp() override {
    LuaRuntimeFixture::SetUp();
    XLuaManager::Instance();
    Modules::External::Slice2D::RegisterTypes();
    Engine::SortingLayer::SetLayers({"Default", "Pieces"});
  }
  void TearDown() override {
    Engine::SortingLayer::Reset();
    LuaRuntimeFixture::TearDown();
  }
};

TEST_F(PieceCopyTest, APieceTakesTheOtherComponentsOfItsSource) {
  auto& manager = Engine::GameObject::Create("Manager").AddComponent<AQManager>();
  auto& anchor = Engine::GameObject::Create("Anchor").AddComponent<Engine::Rigidbody2D>();
  auto& holder = Engine::GameObject::Create("Holder");
  auto& go = Engine::GameObject::Create("Plate");
  go.transform()->SetParent(holder.transform());
  go.transform()->SetPosition({1, 2, 0});
  go.transform()->SetEulerAngles({0, 0, 30});
  go.SetLayer(4);
  go.SetActive(false);
  auto& body = go.AddComponent<AQBody>();
  body.BodyType = AQBodyTypes::Dynamic;
  body.LinearDamping = 0.5f;
  body.GravityScale = 2;
  body.FixedRotation = true;
  go.AddComponent<AQFixtureChainShape>();
  go.AddComponent<Engine::PolygonCollider2D>();
  go.AddComponent<Engine::MeshFilter>();
  auto& renderer = go.AddComponent<Engine::MeshRenderer>();
  renderer.SetSortingLayerName("Pieces");
  renderer.sortingOrder = 7;
  auto material = std::make_shared<Engine::Material>();
  renderer.SetSharedMaterial(material);
  auto& joint = go.AddComponent<Engine::SpringJoint2D>();
  joint.SetConnectedBody(&anchor);
  joint.SetEnabled(false);
  go.AddComponent<Unregistered>();
  auto& script = go.AddComponent<LuaBehaviour>();
  script.script = std::make_shared<Framework::XLuas::ScriptReference>("MainGame.Widget", "@MainGame.Widget");
  Framework::XLuas::Variable v;
  v.name = "tag";
  v.variableType = Framework::XLuas::VariableType::String;
  v.dataValue = Framework::XLuas::DataConverter::GetString(std::string("a"));
  script.variables = Framework::XLuas::VariableArray(std::vector<Framework::XLuas::Variable>{v});
  auto& slicer = go.AddComponent<Slicer2D>();
  std::shared_ptr<Engine::Texture> texture = std::make_shared<Engine::Assets::Texture2D>(4, 4);
  slicer.mainTexture = texture;
  go.SetActive(true);
  body.Initialise(manager);
  Frames(1);
  slicer.Initialize();
  ClearTrace();

  Engine::GameObject* piece = slicer.CreateGameObject();
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->name(), "Plate");
  EXPECT_EQ(piece->layer(), 4);
  EXPECT_EQ(piece->transform()->parent(), holder.transform());
  EXPECT_NEAR(piece->transform()->position().y, go.transform()->position().y, 1e-5);  // where the body fell to
  EXPECT_NEAR(piece->transform()->eulerAngles().z, 30, 1e-3);
  // A body with the source's settings, already in the world; no outline, collider or slice renderer.
  auto* b = piece->GetComponent<AQBody>();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->BodyType, AQBodyTypes::Dynamic);
  EXPECT_FLOAT_EQ(b->LinearDamping, 0.5f);
  EXPECT_FLOAT_EQ(b->GravityScale, 2);
  EXPECT_TRUE(b->FixedRotation);
  EXPECT_TRUE(b->Initialised);
  EXPECT_NE(b->ThingPtr, 0);
  EXPECT_EQ(piece->GetComponents<AQBody>().size(), 1u);
  EXPECT_EQ(piece->GetComponent<AQFixtureChainShape>(), nullptr);
  EXPECT_EQ(piece->GetComponent<Engine::PolygonCollider2D>(), nullptr);
  EXPECT_EQ(piece->GetComponent<Unregistered>(), nullptr);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "has no registered constructor; the piece of 'Plate' goes without it"), 1u);
  ASSERT_EQ(piece->GetComponents<Slicer2D>().size(), 1u);
  EXPECT_EQ(piece->GetComponent<Slicer2D>()->mainTexture, texture);
  // The renderer's sorting and material, the filter, the joint's body and its disabled flag.
  auto* r = piece->GetComponent<Engine::MeshRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->sortingLayerName(), "Pieces");
  EXPECT_EQ(r->sortingLayerID, renderer.sortingLayerID);
  EXPECT_EQ(r->sortingOrder, 7);
  EXPECT_EQ(r->sharedMaterial(), material);
  EXPECT_NE(piece->GetComponent<Engine::MeshFilter>(), nullptr);
  auto* j = piece->GetComponent<Engine::SpringJoint2D>();
  ASSERT_NE(j, nullptr);
  EXPECT_EQ(j->connectedBody(), &anchor);
  EXPECT_FALSE(j->enabled());
  // The script ran again on the piece with the source's inspector values.
  auto* s = piece->GetComponent<LuaBehaviour>();
  ASSERT_NE(s, nullptr);
  EXPECT_THAT(Trace(), ElementsAre("newWith:a", "awake:a", "onEnable:a", "start:a"));
  Frames(1);  // the piece's own start finds the step done
  EXPECT_THAT(Trace(), ElementsAre("newWith:a", "awake:a", "onEnable:a", "start:a"));
}

}  // namespace
}  // namespace Lumeko::Testing
