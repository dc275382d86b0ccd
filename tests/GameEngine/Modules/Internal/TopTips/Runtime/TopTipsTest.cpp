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
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Core/Transform.h"
#include "Platform/Font/Text.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;
using namespace Lumeko::Modules::TopTips;

namespace {

// Fixture for labels built from the demo package's real templates. Nodes are made directly with
// Node or from a scene document with LoadDocument, and the tests follow each node's Target to its
// label and canvas.
class TopTipsTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The registrations come before any document is loaded, because documents name their
    // components by text, such as "Lumeko.Modules.TopTips.TopTipsNode".
    Lumeko::Modules::Addressable::CatalogReader::Install();
    Lumeko::Framework::App::EngineSceneComponents::Register();
    Lumeko::Framework::App::EngineKitComponents::Register();
    RegisterTopTipsComponents();
    UseTemplates(true, true);
  }
  void TearDown() override {
    // The manager's nodes, labels and canvas and the file reader are static state. They are
    // dropped before the base class takes the engine down, so the next test starts with none of
    // them.
    TopTipsManager::ClearEverything();
    Assets::BuiltinResources::SetFileReader(nullptr);
    EngineFixture::TearDown();
  }
  // The package's templates, either one left out on request.
  static void UseTemplates(bool canvas, bool label) {
    // The flags are captured by value because the reader is called long after this method has
    // returned. Calling UseTemplates again puts a new reader in place of the old one.
    Assets::BuiltinResources::SetFileReader([=](const std::string& path) -> std::optional<std::string> {
      // Only the end of the path is compared, so the folder a template is asked from doesn't
      // matter. A template left out gives the same answer as a file that doesn't exist.
      if ((!canvas && path.ends_with("TopTipCanvas.prefab")) || (!label && path.ends_with("TopTipText.prefab")))
        return std::nullopt;
      auto file = Lumeko::Tests::SourcePath("Demo/package/assets/" + path);
      if (!std::filesystem::exists(file)) return std::nullopt;
      return Lumeko::Tests::ReadFileText(file);
    });
  }
  // Loads a scene document as the only scene and runs one frame.
  void LoadDocument(const std::string& name, const std::string& text) {
    auto doc = Lumeko::Modules::Addressable::CatalogReader::ReadDocument(text);
    // The builder keeps its own copy of the parsed document, since it runs after RegisterScene has
    // returned and the local one may be gone.
    SceneManagement::SceneManager::RegisterScene(
        name, [doc](SceneManagement::Scene& scene) { Assets::SceneDocument::BuildAll(doc.roots, scene); });
    SceneManagement::SceneManager::LoadScene(name);
    // Callers look up the scene's objects right after this method, so the load is followed by a
    // frame here.
    Frames(1);
  }
  // Null when there is no such object or when it has no camera.
  static Camera* CameraOf(const std::string& object) {
    GameObject* go = GameObject::Find(object);
    return go ? go->GetComponent<Camera>() : nullptr;
  }
  // Null while the node holds no label.
  static Canvas* LabelCanvas(TopTipsNode& node) {
    TopTipsText* label = node.Target.Get();
    return label ? label->GetComponentInParent<Canvas>() : nullptr;
  }
  // The position is set before the component is added, because the node takes its label as soon as
  // it is added and should already stand in its place.
  static TopTipsNode& Node(const std::string& name, Vector3 at = {}) {
    GameObject& go = GameObject::Create(name);
    go.transform()->SetPosition(at);
    return go.AddComponent<TopTipsNode>();
  }
};

TEST_F(TopTipsTest, AnEnabledNodeHoldsALabelOnThePersistentCanvas) {
  TopTipsNode& node = Node("flower");
  // No frame has run yet: adding the component is enough to get the label.
  TopTipsText* label = node.Target.Get();
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->gameObject()->activeInHierarchy());
  // The expected chain is "Boot", then the canvas, then the label.
  Transform* canvas = label->transform()->parent();
  ASSERT_NE(canvas, nullptr);
  ASSERT_NE(canvas->parent(), nullptr);
  EXPECT_EQ(canvas->parent()->gameObject()->name(), "Boot") << "the canvas lives under the persistent root";
  EXPECT_EQ(TopTipsManager::NodeCount(), 1u);

  node.SetText("Hello");
  EXPECT_EQ(label->GetTextValue(), "Hello");
  // The background is measured after a frame has passed, not straight after SetText.
  Frames(1);
  auto* text = label->GetComponentInChildren<TMPro::TextMeshProUGUI>(true);
  // The cast gives null if "Background" is missing or has a plain transform, and the ASSERT below
  // catches both.
  auto* background = dynamic_cast<RectTransform*>(label->transform()->Find("Background"));
  ASSERT_TRUE(text && background);
  // Without this, a text that measured zero could still satisfy the size check below.
  EXPECT_GT(text->preferredWidth(), 0);
  // The background is 20 wider and 10 higher than the text: a text of 80 by 30 gets one of 100 by
  // 40.
  EXPECT_EQ(background->sizeDelta(), Vector2(text->preferredWidth() + 20, text->preferredHeight() + 10));
}

TEST_F(TopTipsTest, TheLabelFollowsItsObjectAtMostEveryTenthOfASecond) {
  TopTipsNode& node = Node("bee", {1, 2, 0});
  TopTipsText* label = node.Target.Get();
  ASSERT_NE(label, nullptr);
  Frames(3, 0.03);  // 0.09 s: not yet
  EXPECT_NE(label->transform()->position(), Vector3(1, 2, 0));
  // The fourth frame brings the time to 0.12 s, past the tenth of a second, and the label jumps to
  // its object.
  Frames(1, 0.03);
  EXPECT_EQ(label->transform()->position(), Vector3(1, 2, 0));
  node.transform()->SetPosition({4, 0, 0});
  // Whether the surplus 0.02 s is kept or dropped, at most 0.05 s of the new interval has passed,
  // so the label must still be at the old place.
  Frames(1, 0.03);
  EXPECT_EQ(label->transform()->position(), Vector3(1, 2, 0)) << "the interval starts again";
}

TEST_F(TopTipsTest, DisabledNodesGiveTheirLabelBackToThePool) {
  TopTipsNode& first = Node("first");
  TopTipsText* label = first.Target.Get();
  ASSERT_NE(label, nullptr);
  // Disabling takes effect at once: the node loses its label, leaves the node count, and the label
  // goes to the pool.
  first.SetEnabled(false);
  EXPECT_EQ(first.Target.Get(), nullptr);
  EXPECT_EQ(TopTipsManager::NodeCount(), 0u);
  EXPECT_EQ(TopTipsManager::PooledLabelCount(), 1u);
  first.SetText("nobody reads this");  // no label: nothing happens

  TopTipsNode& second = Node("second");
  EXPECT_EQ(second.Target.Get(), label) << "the pooled label is reused";
  // The node is still enabled when it is destroyed, which must take it out of the count just as
  // disabling does.
  Object::DestroyImmediate(second.gameObject());
  EXPECT_EQ(TopTipsManager::NodeCount(), 0u);
}

TEST_F(TopTipsTest, ClearEverythingForgetsNodesLabelsAndTheCanvas) {
  TopTipsNode& a = Node("a");
  TopTipsNode& b = Node("b");
  ASSERT_TRUE(a.Target.Get() && b.Target.Get());
  Transform* canvas = a.Target.Get()->transform()->parent();
  // A handle reads as null once its object is destroyed, whereas the plain pointer would be left
  // dangling.
  Handle<GameObject> canvasObject(canvas->gameObject());
  TopTipsManager::ClearEverything();
  EXPECT_EQ(TopTipsManager::NodeCount(), 0u);
  EXPECT_EQ(a.Target.Get(), nullptr);
  EXPECT_EQ(b.Target.Get(), nullptr);
  // The canvas is checked after a frame, which leaves time for a deferred destruction to be
  // carried out.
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
    // A kept canvas or a pooled label could serve the new node without its template ever being
    // asked for, so both are dropped before the reader is changed. The log is cleared last, so the
    // count of one belongs to this case.
    TopTipsManager::ClearEverything();
    Frames(1);
    ClearLog();
    UseTemplates(c.canvas, c.label);
    TopTipsNode& node = Node(c.name);
    EXPECT_EQ(node.Target.Get(), nullptr);
    EXPECT_EQ(CountLog(LogType::Warning, "not found"), 1u);
    // A node without a label must take a text and live through frames quietly.
    node.SetText("still no crash");
    Frames(2);
    Object::DestroyImmediate(node.gameObject());
  }
}

// The label canvas outlives the scene whose camera it was made with; the next scene's camera is made
// after the scene became active, so the canvas must still find it when it is drawn.
TEST_F(TopTipsTest, TheKeptLabelCanvasDrawsThroughTheNextScenesCamera) {
  // The camera stands at (x, 0, -10) and the flower at (x + 1, 1, 0). With x = 20 the second scene
  // lies well away from the first, so a canvas or label left behind shows up in the positions.
  auto scene = [](const char* camera, float x) {
    return std::string(R"({"name":"S","objects":[{"name":")") + camera +
           R"(","tag":"MainCamera","position":[)" + std::to_string(x) +
           R"(,0,-10],"components":[{"type":"Engine.Camera"}]},
              {"name":"Flower","position":[)" + std::to_string(x + 1) +
           R"(,1,0],"components":[{"type":"Lumeko.Modules.TopTips.TopTipsNode"}]}]})";
  };
  LoadDocument("First", scene("First Camera", 0));
  TopTipsNode* first = GameObject::Find("Flower")->GetComponent<TopTipsNode>();
  ASSERT_NE(first->Target.Get(), nullptr);
  // The handle lets the later comparison prove that the same canvas is still alive, not just that
  // an address was used again.
  Handle<Canvas> canvas(LabelCanvas(*first));
  ASSERT_NE(canvas.Get(), nullptr);
  EXPECT_EQ(canvas->renderCamera(), CameraOf("First Camera"));

  LoadDocument("Second", scene("Second Camera", 20));
  Frames(6);  // the label catches up with its node
  Camera* second = CameraOf("Second Camera");
  ASSERT_NE(second, nullptr);
  TopTipsNode* node = GameObject::Find("Flower")->GetComponent<TopTipsNode>();
  ASSERT_NE(node->Target.Get(), nullptr);
  ASSERT_EQ(LabelCanvas(*node), canvas.Get()) << "one canvas for the whole process";
  EXPECT_FALSE(canvas->isOverlay()) << "drawn as an overlay, at the screen's bottom-left";
  EXPECT_EQ(canvas->renderCamera(), second);
  EXPECT_EQ(canvas->eventCamera(), second);
  Vector3 placed = canvas->transform()->position();
  // The camera is at (20, 0, -10), so a canvas at x 20 and z 0 stands straight ahead of it at a
  // distance of 10.
  EXPECT_NEAR(placed.x, 20, 1e-3f) << "the canvas stands in front of the new camera";
  EXPECT_NEAR(placed.z, 0, 1e-3f);
  // The label and its node are projected through the same camera and must meet within half a
  // pixel.
  Vector3 screen = second->WorldToScreenPoint(node->Target.Get()->transform()->position());
  Vector3 expected = second->WorldToScreenPoint(node->transform()->position());
  EXPECT_NEAR(screen.x, expected.x, 0.5f);
  EXPECT_NEAR(screen.y, expected.y, 0.5f);
}

// A document builds its objects in the order it lists them: a canvas listed before the camera, and a
// label made while the document wakes, both draw through the camera listed after them.
TEST_F(TopTipsTest, ObjectsListedBeforeTheCameraDrawThroughIt) {
  // The flower and the "Hud" canvas are listed first and the camera last, so neither can find a
  // camera while it is being built.
  LoadDocument("Garden", R"({"name":"Garden","objects":[
    {"name":"Flower","position":[2,1,0],"components":[{"type":"Lumeko.Modules.TopTips.TopTipsNode"}]},
    {"name":"Hud","rectTransform":{},"components":[{"type":"Engine.Canvas","renderMode":1,"planeDistance":10}]},
    {"name":"Main Camera","tag":"MainCamera","position":[5,0,-10],"components":[{"type":"Engine.Camera"}]}]})");
  Frames(1);
  Camera* camera = CameraOf("Main Camera");
  ASSERT_NE(camera, nullptr);
  TopTipsNode* node = GameObject::Find("Flower")->GetComponent<TopTipsNode>();
  ASSERT_NE(node->Target.Get(), nullptr);
  Canvas* hud = GameObject::Find("Hud")->GetComponent<Canvas>();
  // Both kinds are checked alike: the canvas made by the manager for a label and the one written
  // in the document.
  for (Canvas* c : {LabelCanvas(*node), hud}) {
    SCOPED_TRACE(c->gameObject()->name());
    EXPECT_FALSE(c->isOverlay());
    EXPECT_EQ(c->renderCamera(), camera);
    c->FitToScreen();  // as the renderer does before it draws the canvas
    // The camera is at x 5, so a canvas left at the origin would fail here.
    EXPECT_NEAR(c->transform()->position().x, 5, 1e-3f);
  }
}

}  // namespace
