// Floating labels made from the demo package's built-in templates, read from the source tree.
#include <gtest/gtest.h>

#include <filesystem>

#include "GameEngine/Framework/Scripts/App/EngineKitComponents.h"
#include "GameEngine/Framework/Scripts/App/EngineSceneComponents.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/CatalogReader.h"
#include "GameEngine/Modules/Internal/TopTips/Runtime/TopTipsComponents.h"
#include "GameEngine/Modules/Internal/TopTips/Runtime/TopTipsManager.h"
#include "GameEngine/Modules/Internal/TopTips/Runtime/TopTipsNode.h"
#include "GameEngine/Modules/Internal/TopTips/Runtime/TopTipsText.h"
#include "Platform/Assets/BuiltinResources.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Transform.h"
#include "Platform/Font/Text.h"
#include "Platform/UI/RectTransform.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;
using namespace Lumeko::Modules::TopTips;

namespace {

class TopTipsTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Lumeko::Modules::Addressable::CatalogReader::Install();
    Lumeko::Framework::App::EngineSceneComponents::Register();
    Lumeko::Framework::App::EngineKitComponents::Register();
    RegisterTopTipsComponents();
    UseTemplates(true, true);
  }
  void TearDown() override {
    TopTipsManager::ClearEverything();
    Assets::BuiltinResources::SetFileReader(nullptr);
    EngineFixture::TearDown();
  }
  // The package's templates, either one left out on request.
  static void UseTemplates(bool canvas, bool label) {
    Assets::BuiltinResources::SetFileReader([=](const std::string& path) -> std::optional<std::string> {
      if ((!canvas && path.ends_with("TopTipCanvas.prefab")) || (!label && path.ends_with("TopTipText.prefab")))
        return std::nullopt;
      auto file = Lumeko::Tests::SourcePath("Demo/package/assets/" + path);
      if (!std::filesystem::exists(file)) return std::nullopt;
      return Lumeko::Tests::ReadFileText(file);
    });
  }
  static TopTipsNode& Node(const std::string& name, Vector3 at = {}) {
    GameObject& go = GameObject::Create(name);
    go.transform()->SetPosition(at);
    return go.AddComponent<TopTipsNode>();
  }
};

TEST_F(TopTipsTest, AnEnabledNodeHoldsALabelOnThePersistentCanvas) {
  TopTipsNode& node = Node("flower");
  TopTipsText* label = node.Target.Get();
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->gameObject()->activeInHierarchy());
  Transform* canvas = label->transform()->parent();
  ASSERT_NE(canvas, nullptr);
  ASSERT_NE(canvas->parent(), nullptr);
  EXPECT_EQ(canvas->parent()->gameObject()->name(), "Boot") << "the canvas lives under the persistent root";
  EXPECT_EQ(TopTipsManager::NodeCount(), 1u);

  node.SetText("Hello");
  EXPECT_EQ(label->GetTextValue(), "Hello");
  Frames(1);
  auto* text = label->GetComponentInChildren<TMPro::TextMeshProUGUI>(true);
  auto* background = dynamic_cast<RectTransform*>(label->transform()->Find("Background"));
  ASSERT_TRUE(text && background);
  EXPECT_GT(text->preferredWidth(), 0);
  EXPECT_EQ(background->sizeDelta(), Vector2(text->preferredWidth() + 20, text->preferredHeight() + 10));
}

TEST_F(TopTipsTest, TheLabelFollowsItsObjectAtMostEveryTenthOfASecond) {
  TopTipsNode& node = Node("bee", {1, 2, 0});
  TopTipsText* label = node.Target.Get();
  ASSERT_NE(label, nullptr);
  Frames(3, 0.03);  // 0.09 s: not yet
  EXPECT_NE(label->transform()->position(), Vector3(1, 2, 0));
  Frames(1, 0.03);
  EXPECT_EQ(label->transform()->position(), Vector3(1, 2, 0));
  node.transform()->SetPosition({4, 0, 0});
  Frames(1, 0.03);
  EXPECT_EQ(label->transform()->position(), Vector3(1, 2, 0)) << "the interval starts again";
}

TEST_F(TopTipsTest, DisabledNodesGiveTheirLabelBackToThePool) {
  TopTipsNode& first = Node("first");
  TopTipsText* label = first.Target.Get();
  ASSERT_NE(label, nullptr);
  first.SetEnabled(false);
  EXPECT_EQ(first.Target.Get(), nullptr);
  EXPECT_EQ(TopTipsManager::NodeCount(), 0u);
  EXPECT_EQ(TopTipsManager::PooledLabelCount(), 1u);
  first.SetText("nobody reads this");  // no label: nothing happens

  TopTipsNode& second = Node("second");
  EXPECT_EQ(second.Target.Get(), label) << "the pooled label is reused";
  Object::DestroyImmediate(second.gameObject());
  EXPECT_EQ(TopTipsManager::NodeCount(), 0u);
}

TEST_F(TopTipsTest, ClearEverythingForgetsNodesLabelsAndTheCanvas) {
  TopTipsNode& a = Node("a");
  TopTipsNode& b = Node("b");
  ASSERT_TRUE(a.Target.Get() && b.Target.Get());
  Transform* canvas = a.Target.Get()->transform()->parent();
  Handle<GameObject> canvasObject(canvas->gameObject());
  TopTipsManager::ClearEverything();
  EXPECT_EQ(TopTipsManager::NodeCount(), 0u);
  EXPECT_EQ(a.Target.Get(), nullptr);
  EXPECT_EQ(b.Target.Get(), nullptr);
  Frames(1);
  EXPECT_EQ(canvasObject.Get(), nullptr);
  // A node enabled afterwards starts a new canvas.
  TopTipsNode& c = Node("c");
  ASSERT_NE(c.Target.Get(), nullptr);
  EXPECT_NE(c.Target.Get()->transform()->parent(), nullptr);
}

TEST_F(TopTipsTest, AMissingTemplateIsLoggedAndGivesNoLabel) {
  struct Case {
    const char* name;
    bool canvas, label;
  } cases[] = {{"no canvas template", false, true}, {"no label template", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TopTipsManager::ClearEverything();
    Frames(1);
    ClearLog();
    UseTemplates(c.canvas, c.label);
    TopTipsNode& node = Node(c.name);
    EXPECT_EQ(node.Target.Get(), nullptr);
    EXPECT_EQ(CountLog(LogType::Warning, "not found"), 1u);
    node.SetText("still no crash");
    Frames(2);
    Object::DestroyImmediate(node.gameObject());
  }
}

}  // namespace
