// Object::Instantiate of live objects: the whole tree with names, layers, tags, local transforms and
// inactive children; each component by its own copy, references into the tree pointed at the copies
// and references outside it kept; a component without a copy left out with a warning naming it; no copy
// wakes before the whole tree is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Core/CopyMap.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Transform.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;

namespace {

// Copies its value and its references; records what it saw when it woke.
class Holder : public ScriptBehaviour {
 public:
  int value = 0;
  GameObject* target = nullptr;
  Holder* peer = nullptr;
  int awakes = 0;
  std::size_t childrenAtAwake = 0;
  bool peerAtAwake = false;

 protected:
  void Awake() override {
    ++awakes;
    childrenAtAwake = transform()->childCount();
    peerAtAwake = peer != nullptr;
  }
  bool CopyTo(GameObject& to, const CopyMap& map) const override {
    auto& c = to.AddComponent<Holder>();
    c.value = value;
    c.target = map.Remap(target);
    map.RemapLater(c.peer, peer);
    return true;
  }
};

class Uncopied : public Component {};

class InstantiateTest : public Lumeko::Testing::EngineFixture {};

TEST_F(InstantiateTest, TheTreeIsCopiedWithItsValues) {
  GameObject& root = GameObject::Create("Root");
  root.SetLayer(5);
  root.SetTag("Player");
  root.transform()->SetLocalPosition({1, 2, 3});
  GameObject& child = GameObject::Create("Child");
  child.transform()->SetParent(root.transform(), false);
  child.transform()->SetLocalPosition({0, 4, 0});
  GameObject& hidden = GameObject::Create("Hidden");
  hidden.transform()->SetParent(root.transform(), false);
  hidden.SetActive(false);
  GameObject& grandchild = GameObject::Create("Grandchild");
  grandchild.transform()->SetParent(child.transform(), false);
  grandchild.SetLayer(31);

  GameObject& parent = GameObject::Create("Parent");
  parent.transform()->SetPosition({100, 0, 0});
  GameObject& copy = Object::Instantiate(root, parent.transform());
  EXPECT_EQ(copy.name(), "Root(Clone)");
  EXPECT_EQ(copy.layer(), 5);
  EXPECT_EQ(copy.tag(), "Player");
  EXPECT_EQ(copy.transform()->parent(), parent.transform());
  EXPECT_EQ(copy.transform()->localPosition(), (Vector3{1, 2, 3}));
  ASSERT_EQ(copy.transform()->childCount(), 2u);
  GameObject* c = copy.transform()->GetChild(0)->gameObject();
  GameObject* h = copy.transform()->GetChild(1)->gameObject();
  EXPECT_EQ(c->name(), "Child");
  EXPECT_EQ(c->transform()->position(), (Vector3{101, 6, 3}));
  EXPECT_TRUE(c->activeSelf());
  EXPECT_FALSE(h->activeSelf()) << "an inactive child stays inactive";
  ASSERT_EQ(c->transform()->childCount(), 1u);
  EXPECT_EQ(c->transform()->GetChild(0)->gameObject()->layer(), 31);
  EXPECT_EQ(root.transform()->childCount(), 2u) << "the original is untouched";

  root.SetActive(false);
  EXPECT_FALSE(Object::Instantiate(root).activeSelf()) << "a copy of an inactive object is inactive";
}

TEST_F(InstantiateTest, ReferencesIntoTheTreePointAtTheCopies) {
  GameObject& outside = GameObject::Create("Outside");
  GameObject& root = GameObject::Create("Root");
  GameObject& child = GameObject::Create("Child");
  child.transform()->SetParent(root.transform(), false);
  auto& top = root.AddComponent<Holder>();
  auto& low = child.AddComponent<Holder>();
  top.value = 7;
  top.target = &child;
  low.target = &outside;
  low.peer = &top;  // a component higher in the tree

  GameObject& copy = Object::Instantiate(root);
  GameObject* copiedChild = copy.transform()->GetChild(0)->gameObject();
  auto* ctop = copy.GetComponent<Holder>();
  auto* clow = copiedChild->GetComponent<Holder>();
  ASSERT_NE(ctop, nullptr);
  ASSERT_NE(clow, nullptr);
  EXPECT_EQ(ctop->value, 7);
  EXPECT_EQ(ctop->target, copiedChild) << "into the tree: the copy";
  EXPECT_EQ(clow->target, &outside) << "outside the tree: kept";
  EXPECT_EQ(clow->peer, ctop);
  // Woken once, after the whole tree was made.
  EXPECT_EQ(ctop->awakes, 1);
  EXPECT_EQ(ctop->childrenAtAwake, 1u);
  EXPECT_TRUE(clow->peerAtAwake);
  EXPECT_EQ(top.awakes, 1) << "the original is not woken again";
}

TEST_F(InstantiateTest, AComponentWithoutACopyIsLeftOutAndNamed) {
  GameObject& root = GameObject::Create("Root");
  root.AddComponent<Uncopied>();
  root.AddComponent<Holder>().value = 3;
  GameObject& child = GameObject::Create("Child");
  child.transform()->SetParent(root.transform(), false);
  child.AddComponent<Uncopied>();

  GameObject& copy = Object::Instantiate(root);
  EXPECT_EQ(copy.GetComponent<Uncopied>(), nullptr);
  ASSERT_NE(copy.GetComponent<Holder>(), nullptr) << "the others are still copied";
  EXPECT_EQ(copy.GetComponent<Holder>()->value, 3);
  EXPECT_EQ(copy.transform()->GetChild(0)->gameObject()->GetComponent<Uncopied>(), nullptr);
  EXPECT_EQ(CountLog(LogType::Warning, "Uncopied on 'Root' has no copy"), 1u);
  EXPECT_EQ(CountLog(LogType::Warning, "Uncopied on 'Child' has no copy"), 1u);
  EXPECT_EQ(CountLog(LogType::Warning, "Holder"), 0u);
}

// Components are copied object by object, top down: a reference to a component lower in the tree is
// set once that copy exists, before the copy wakes.
TEST_F(InstantiateTest, AReferenceToAComponentLowerInTheTreePointsAtItsCopy) {
  GameObject& root = GameObject::Create("Root");
  GameObject& child = GameObject::Create("Child");
  child.transform()->SetParent(root.transform(), false);
  auto& top = root.AddComponent<Holder>();
  top.peer = &child.AddComponent<Holder>();
  GameObject& copy = Object::Instantiate(root);
  auto* ctop = copy.GetComponent<Holder>();
  ASSERT_NE(ctop, nullptr);
  EXPECT_EQ(ctop->peer, copy.transform()->GetChild(0)->gameObject()->GetComponent<Holder>());
  EXPECT_TRUE(ctop->peerAtAwake);
}

}  // namespace
