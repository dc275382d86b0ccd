// Scene documents with grid layout groups and content size fitters: every value read, bad values
// clamped or ignored with the defaults, and the layout done in the first frame.
#include <gtest/gtest.h>

#include <string>

#include "GameEngine/Framework/Scripts/App/EngineKitComponents.h"
#include "GameEngine/Framework/Scripts/App/EngineSceneComponents.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/CatalogReader.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/UI/Layout/ContentSizeFitter.h"
#include "Platform/UI/Layout/GridLayoutGroup.h"
#include "Platform/UI/RectTransform.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;
using Engine::UI::ContentSizeFitter;
using Engine::UI::GridLayoutGroup;

namespace {

// Scene text goes through the same reader and builder as a catalog document, and the tests then
// compare the built components and their rectangles with the numbers written in the text. SetUp
// installs the reader and registers the component types, which has to come before Load. Load wraps
// a test's component JSON in a fixed canvas, list and three cells, loads that as the scene "Doc",
// runs frames and hands back the list. A test then reads the components from the list and reaches
// a cell through Child.
class LayoutDocuments : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Lumeko::Modules::Addressable::CatalogReader::Install();
    // The documents name their components by strings such as "Engine.UI.GridLayoutGroup", so the
    // types are registered before a scene is built from them.
    Lumeko::Framework::App::EngineSceneComponents::Register();
    Lumeko::Framework::App::EngineKitComponents::Register();
  }
  // A canvas holding "List" with the given components and three cells; one frame run.
  GameObject& Load(const std::string& components) {
    // The argument lands inside the "components" array as it is, so several components need commas
    // between them but none at either end.
    std::string text = R"({"name":"Doc","objects":[{"name":"Canvas","rectTransform":{"sizeDelta":[800,600]},
      "components":[{"type":"Engine.Canvas"}],"children":[{"name":"List","rectTransform":{"sizeDelta":[100,100]},
      "components":[)" + components + R"(],"children":[{"name":"A","rectTransform":{}},{"name":"B","rectTransform":{}},
      {"name":"C","rectTransform":{}}]}]}]})";
    auto doc = Lumeko::Modules::Addressable::CatalogReader::ReadDocument(text);
    // The lambda keeps its own copy of doc, so the builder does not depend on this function's
    // local variable.
    SceneManagement::SceneManager::RegisterScene("Doc", [doc](SceneManagement::Scene& s) { Assets::SceneDocument::BuildAll(doc.roots, s); });
    SceneManagement::SceneManager::LoadScene("Doc");
    Frames(2);
    GameObject* list = GameObject::Find("List");
    // A fatal ASSERT_NE compiles only in functions returning void, and this one returns a
    // reference, hence the EXPECT form.
    EXPECT_NE(list, nullptr);
    return *list;
  }
  // The cast holds for the cells because each has a "rectTransform" entry in the document. Index 0
  // is "A" and index 2 is "C".
  static RectTransform& Child(GameObject& go, int i) { return *static_cast<RectTransform*>(go.transform()->GetChild(i)); }
};

TEST_F(LayoutDocuments, EveryValueIsRead) {
  GameObject& list = Load(R"({"type":"Engine.UI.GridLayoutGroup","padding":[1,2,3,4],"cellSize":[20,10],"spacing":[5,6],
    "startCorner":1,"startAxis":1,"childAlignment":4,"constraint":1,"constraintCount":2},
    {"type":"Engine.UI.ContentSizeFitter","horizontalFit":2,"verticalFit":1})");
  auto* grid = list.GetComponent<GridLayoutGroup>();
  auto* fit = list.GetComponent<ContentSizeFitter>();
  ASSERT_TRUE(grid && fit);
  EXPECT_EQ(grid->padding(), (RectOffset{1, 2, 3, 4}));
  EXPECT_EQ(grid->cellSize(), (Vector2{20, 10}));
  EXPECT_EQ(grid->spacing(), (Vector2{5, 6}));
  EXPECT_EQ(grid->startCorner(), GridLayoutGroup::Corner::UpperRight);
  EXPECT_EQ(grid->startAxis(), GridLayoutGroup::Axis::Vertical);
  EXPECT_EQ(grid->childAlignment(), TextAnchor::MiddleCenter);
  EXPECT_EQ(grid->constraint(), GridLayoutGroup::Constraint::FixedColumnCount);
  EXPECT_EQ(grid->constraintCount(), 2);
  EXPECT_EQ(fit->horizontalFit(), ContentSizeFitter::FitMode::PreferredSize);
  EXPECT_EQ(fit->verticalFit(), ContentSizeFitter::FitMode::MinSize);
  // Two columns of 20 with 5 between and 3 of padding; two rows of 10 with 6 between and 7 of padding.
  auto* rt = static_cast<RectTransform*>(list.transform());
  // The list starts at 100 by 100, so 48 (2*20 + 5 + 1 + 2) shows that the fitter replaced its
  // width.
  EXPECT_FLOAT_EQ(rt->rect().width, 48);
  // Three cells in two columns need two rows: 2*10 + 6 + 3 + 4 = 33.
  EXPECT_FLOAT_EQ(rt->rect().height, 33);
  // Cell "C" has no size in the document; its 20 by 10 comes from the grid.
  EXPECT_EQ(Child(list, 2).rect().size(), (Vector2{20, 10}));
}

TEST_F(LayoutDocuments, BadValuesKeepTheDefaultsOrAreClamped) {
  GameObject& list = Load(R"({"type":"Engine.UI.GridLayoutGroup","cellSize":[-5,10],"startCorner":9,"startAxis":-1,
    "childAlignment":12,"constraint":3,"constraintCount":0,"padding":[1,2]},
    {"type":"Engine.UI.ContentSizeFitter","horizontalFit":5,"verticalFit":"two"})");
  auto* grid = list.GetComponent<GridLayoutGroup>();
  auto* fit = list.GetComponent<ContentSizeFitter>();
  ASSERT_TRUE(grid && fit);
  // Clamping works per number: -5 becomes 0 while the valid 10 beside it is kept.
  EXPECT_EQ(grid->cellSize(), (Vector2{0, 10}));
  EXPECT_EQ(grid->constraintCount(), 1);
  // Enum numbers outside their range, here 9, -1, 12 and 3, are dropped rather than clamped to the
  // nearest value.
  EXPECT_EQ(grid->startCorner(), GridLayoutGroup::Corner::UpperLeft);
  EXPECT_EQ(grid->startAxis(), GridLayoutGroup::Axis::Horizontal);
  EXPECT_EQ(grid->childAlignment(), TextAnchor::UpperLeft);
  EXPECT_EQ(grid->constraint(), GridLayoutGroup::Constraint::Flexible);
  EXPECT_EQ(grid->padding(), RectOffset{}) << "a padding of two numbers is no padding";
  EXPECT_EQ(fit->horizontalFit(), ContentSizeFitter::FitMode::Unconstrained);
  // A string in place of a number is treated like the out-of-range 5 above: the fit stays
  // unconstrained.
  EXPECT_EQ(fit->verticalFit(), ContentSizeFitter::FitMode::Unconstrained);
  EXPECT_EQ(CountLog(LogType::Warning, "cell size below 0"), 1u);
  EXPECT_EQ(CountLog(LogType::Warning, "constraint count of 0 is clamped to 1"), 1u);
}

}  // namespace
