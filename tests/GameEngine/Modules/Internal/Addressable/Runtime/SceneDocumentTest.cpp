// Scenes and prefabs by address from a tool-built module: objects, registered components only.
#include <gtest/gtest.h>

#include "Platform/Assets/GameObjectTemplate.h"
#include "Platform/Core/GameObject.h"
#include "tests/GameEngine/Modules/Internal/Addressable/Runtime/AssetFixture.h"

namespace Lumeko::Testing {
namespace {

using Engine::Assets::AssetKind;
using Modules::Addressable::AddressablesManager;

// Keeps the JSON text its component data came with, so a test can see which fields reached the
// factory.
struct Marker : Engine::Component {
  std::string json;
};

class SceneDocumentTest : public AssetFixture {
 protected:
  void SetUp() override {
    AssetFixture::SetUp();
    // The factory is found by this type string, so it has to be registered before a scene or
    // prefab that names it is built.
    Engine::Assets::SceneDocument::RegisterComponentFactory(
        "Lumeko.Test.Marker", [](Engine::GameObject& go, const Engine::Assets::ComponentData& c) { go.AddComponent<Marker>().json = c.json; });
    auto dir = MakeModule(
        "S", {{"s.bundle/Assets/S/Entry.scene",
               R"({"name":"Entry","objects":[{"name":"Root","position":[1,2,3],"components":[
                   {"type":"Lumeko.Test.Marker","value":7},{"type":"System.Diagnostics.Process","file":"/bin/sh"}],
                   "children":[{"name":"Child","active":false}]}]})"},
              {"s.bundle/Assets/S/Hero.prefab", R"({"objects":[{"name":"Hero","components":[{"type":"Lumeko.Test.Marker"}]}]})"},
              {"s.bundle/Assets/S/Broken.scene", R"({"objects":"none"})"}});
    ASSERT_TRUE(LoadModule(dir, "S"));
  }
  void TearDown() override {
    // The registration belongs to the class, not to this fixture, and would stay for later tests
    // if it were not taken back.
    Engine::Assets::SceneDocument::UnregisterComponentFactory("Lumeko.Test.Marker");
    AssetFixture::TearDown();
  }
};

TEST_F(SceneDocumentTest, SceneLoadsByAddressBuildTheDocument) {
  // The warning count below is exact, so entries logged during set-up must not be in it.
  ClearLog();
  auto h = AddressablesManager::LoadSceneAsync("Assets/S/Entry.scene");
  Frames(2);
  ASSERT_EQ(h.Status(), AA::AsyncOperationStatus::Succeeded);
  EXPECT_EQ(Engine::SceneManagement::SceneManager::GetActiveScene().name(), "Entry");
  auto* root = Engine::GameObject::Find("Root");
  ASSERT_TRUE(root);
  ASSERT_TRUE(root->GetComponent<Marker>());
  // The factory got the component's own fields, not just its type.
  EXPECT_NE(root->GetComponent<Marker>()->json.find("\"value\":7"), std::string::npos);
  EXPECT_EQ(root->GetAllComponents().size(), 2u);  // the transform and the marker only
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "unknown component type 'System.Diagnostics.Process'"), 1u);
  EXPECT_FALSE(Engine::GameObject::Find("Child"));  // inactive

  auto prefab = AddressablesManager::LoadAsset("Assets/S/Hero.prefab", AssetKind::Prefab);
  ASSERT_TRUE(prefab);
  // The static cast checks nothing at run time; it relies on the asset having been loaded as a
  // Prefab.
  auto& hero = std::static_pointer_cast<Engine::Assets::GameObjectTemplate>(prefab)->Instantiate();
  EXPECT_TRUE(hero.GetComponent<Marker>());

  ClearLog();
  auto broken = AddressablesManager::LoadSceneAsync("Assets/S/Broken.scene");
  Frames(1);
  EXPECT_EQ(broken.Status(), AA::AsyncOperationStatus::Failed);
  EXPECT_GE(CountLog(Engine::LogType::Error, "\"objects\""), 1u);
  // A failed load leaves the active scene alone: "Entry" from the first load is still there.
  EXPECT_EQ(Engine::SceneManagement::SceneManager::GetActiveScene().name(), "Entry");
}

}  // namespace
}  // namespace Lumeko::Testing
