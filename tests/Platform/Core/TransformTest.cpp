// Transform maths, parenting, sibling order, path searches and component queries over the hierarchy.
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/Platform/Core/CoreFixture.h"

using namespace Engine;
using CoreTest::Probe;

namespace {

// Checks how a child's world values follow from its parents, how attaching and reordering change
// the tree, and how searches and visitor walks move through it. No test here runs a frame: each
// change has to show as soon as the call returns. The table loops do not reset the engine, so
// objects of earlier rows stay alive, and the checks go through the pointers made in the current
// row instead of searching by name.
class TransformTest : public CoreTest::CoreFixture {};

// The tolerance absorbs the rounding that sines, cosines and quaternion conversions bring in.
void ExpectNear(Vector3 a, Vector3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

struct PointCase {
  const char* name;
  Vector3 parentPos, parentEuler, parentScale;
  // The parent and child rows are inputs in local space; the row below holds the child's expected
  // world values.
  Vector3 childLocal, childEuler, childScale;
  Vector3 worldPos, worldEuler, lossy;
};

TEST_F(TransformTest, WorldValuesComposeThroughTheParent) {
  // World position is scale, then rotation, then offset. In the third row (1,0,0) doubles to
  // (2,0,0), turns by 90 degrees about z into (0,2,0) and moves by (1,2,0) to (1,4,0). Scales
  // multiply per axis: in the uneven row 2 * 0.5, 3 * 2 and 1 * 1 give (1,6,1).
  const PointCase cases[] = {
      {"translation only", {1, 2, 3}, {}, {1, 1, 1}, {1, 0, 0}, {}, {1, 1, 1}, {2, 2, 3}, {}, {1, 1, 1}},
      {"rotation about z", {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {1, 0, 0}, {0, 0, 30}, {1, 1, 1}, {0, 1, 0},
       {0, 0, 120}, {1, 1, 1}},
      {"rotation, scale and offset", {1, 2, 0}, {0, 0, 90}, {2, 2, 2}, {1, 0, 0}, {}, {1, 1, 1}, {1, 4, 0},
       {0, 0, 90}, {2, 2, 2}},
      {"uneven scale", {0, 0, 0}, {}, {2, 3, 1}, {1, 1, 0}, {}, {0.5f, 2, 1}, {2, 3, 0}, {}, {1, 6, 1}},
      {"rotation about y", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 1}, {}, {1, 1, 1}, {1, 0, 0}, {0, 90, 0},
       {1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Transform* parent = GameObject::Create("parent").transform();
    Transform* child = GameObject::Create("child").transform();
    child->SetParent(parent, false);
    // The parent is changed after the child was attached, so the child's world values must follow
    // it and not keep what held at the time of SetParent.
    parent->SetLocalPosition(c.parentPos);
    parent->SetLocalEulerAngles(c.parentEuler);
    parent->SetLocalScale(c.parentScale);
    child->SetLocalPosition(c.childLocal);
    child->SetLocalEulerAngles(c.childEuler);
    child->SetLocalScale(c.childScale);
    ExpectNear(child->position(), c.worldPos, "position");
    ExpectNear(child->eulerAngles(), c.worldEuler, "eulerAngles");
    ExpectNear(child->lossyScale(), c.lossy, "lossyScale");
    // Taking the world position back into the parent's space must give the child's local position.
    ExpectNear(parent->InverseTransformPoint(child->position()), c.childLocal, "inverse of the parent's point");
    // An arbitrary point sent out and back must return unchanged, whatever rotation and scale the
    // row has.
    ExpectNear(child->InverseTransformPoint(child->TransformPoint({0.3f, -2, 5})), {0.3f, -2, 5}, "round trip");
    // Setting world values writes the matching local ones.
    child->SetPosition({5, 6, 7});
    // A world value is written and read back under a parent that may be turned and scaled, so the
    // setter has to undo the parent's part.
    ExpectNear(child->position(), {5, 6, 7}, "SetPosition");
    child->SetRotation(Quaternion::Euler(10, 20, 30));
    ExpectNear(child->eulerAngles(), {10, 20, 30}, "SetRotation");
  }
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalValues) {
  Transform* parent = GameObject::Create("parent").transform();
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalEulerAngles({0, 0, 90});
  parent->SetLocalScale({2, 2, 2});
  for (bool stays : {true, false}) {
    SCOPED_TRACE(stays ? "worldPositionStays" : "local values kept");
    Transform* t = GameObject::Create("t").transform();
    t->SetLocalPosition({1, 2, 0});
    t->SetLocalEulerAngles({0, 0, 45});
    t->SetLocalScale({4, 4, 4});
    // Both passes start from the same values, so the flag alone decides which side of the
    // transform is preserved.
    t->SetParent(parent, stays);
    if (stays) {
      ExpectNear(t->position(), {1, 2, 0}, "position");
      ExpectNear(t->eulerAngles(), {0, 0, 45}, "rotation");
      ExpectNear(t->lossyScale(), {4, 4, 4}, "scale");
      // To stay 4 in the world under a parent scaled by 2, the local scale becomes 4 / 2.
      ExpectNear(t->localScale(), {2, 2, 2}, "local scale");
    } else {
      ExpectNear(t->localPosition(), {1, 2, 0}, "local position");
      // Local (1,2,0) doubles to (2,4,0), turns by 90 degrees about z into (-4,2,0) and shifts by
      // 10 along x. The angles add up as well: 90 + 45 = 135.
      ExpectNear(t->position(), {10 - 4, 2, 0}, "position");
      ExpectNear(t->eulerAngles(), {0, 0, 135}, "rotation");
    }
    t->SetParent(nullptr, true);
    EXPECT_EQ(t->parent(), nullptr);
  }
}

TEST_F(TransformTest, HierarchyOrderAndSearch) {
  Transform* root = GameObject::Create("root").transform();
  Transform* a = GameObject::Create("a").transform();
  Transform* b = GameObject::Create("b").transform();
  Transform* c = GameObject::Create("c").transform();
  Transform* deep = GameObject::Create("deep").transform();
  // New children go to the end, so the order starts as a, b, c.
  for (Transform* t : {a, b, c}) t->SetParent(root);
  deep->SetParent(b);
  deep->gameObject()->SetActive(false);

  EXPECT_EQ(root->childCount(), 3u);
  EXPECT_EQ(c->GetSiblingIndex(), 2);
  // The others move up to make room: the order is now c, a, b.
  c->SetSiblingIndex(0);
  EXPECT_EQ(root->GetChild(0), c);
  EXPECT_EQ(a->GetSiblingIndex(), 1);
  // An index past the end means the last place: c, b, a.
  a->SetSiblingIndex(99);  // clamped
  EXPECT_EQ(root->GetChild(2), a);
  EXPECT_EQ(root->GetChild(3), nullptr);
  // The order is now a, c, b.
  a->SetAsFirstSibling();
  EXPECT_EQ(a->GetSiblingIndex(), 0);
  EXPECT_EQ(root->GetSiblingIndex(), 0) << "roots are ordered in their scene";
  // The other four objects have left the root level by now, so this one comes second, right after
  // root.
  EXPECT_EQ(GameObject::Create("root2").transform()->GetSiblingIndex(), 1);

  EXPECT_EQ(root->Find("b/deep"), deep) << "Find includes inactive children";
  EXPECT_EQ(root->Find("deep"), nullptr) << "Find looks at direct children";
  EXPECT_EQ(root->Find("b/none"), nullptr);
  EXPECT_EQ(root->FindRecursive("deep"), deep);
  EXPECT_EQ(GameObject::Find("root/b/deep"), nullptr) << "GameObject::Find sees active objects only";
  // A name without a slash is found below the top level too, as b is a child of root.
  EXPECT_EQ(GameObject::Find("b"), b->gameObject());
  EXPECT_EQ(deep->root(), root);

  logs.clear();
  // deep lies below b, which lies below root. The refusal must leave the tree as it was and log
  // one error.
  root->SetParent(deep);  // would make a cycle
  EXPECT_EQ(root->parent(), nullptr);
  EXPECT_EQ(CountLogs(LogType::Error), 1);
}

TEST_F(TransformTest, DestroyingAChildLeavesTheParentConsistent) {
  Transform* root = GameObject::Create("root").transform();
  Transform* a = GameObject::Create("a").transform();
  Transform* b = GameObject::Create("b").transform();
  a->SetParent(root);
  b->SetParent(root);
  Object::DestroyImmediate(a->gameObject());
  // Must hold before the child is fetched below. The remaining sibling closes the gap and moves
  // from index 1 to 0.
  ASSERT_EQ(root->childCount(), 1u);
  EXPECT_EQ(root->GetChild(0), b);
  EXPECT_EQ(b->GetSiblingIndex(), 0);
}

// Has no callbacks; it just gives the queries a type to look for that the objects do not carry by
// themselves.
struct Marker : ScriptBehaviour {};

TEST_F(TransformTest, ComponentQueriesOverChildrenAndParents) {
  // root(active) -> off(inactive) -> leaf ; root -> on(active)
  auto& root = GameObject::Create("root");
  auto& off = GameObject::Create("off");
  auto& leaf = GameObject::Create("leaf");
  auto& on = GameObject::Create("on");
  off.transform()->SetParent(root.transform());
  leaf.transform()->SetParent(off.transform());
  on.transform()->SetParent(root.transform());
  // Switched off before the markers are added, so leaf's marker sits in an inactive branch from
  // the start; the queries must still find it when asked to include inactive objects.
  off.SetActive(false);
  auto& mLeaf = leaf.AddComponent<Marker>();
  auto& mOn = on.AddComponent<Marker>();
  auto& mRoot = root.AddComponent<Marker>();

  EXPECT_EQ(root.GetComponentInChildren<Marker>(), &mRoot) << "self comes first";
  EXPECT_EQ(off.GetComponentInChildren<Marker>(), nullptr) << "an inactive object finds nothing";
  EXPECT_EQ(off.GetComponentInChildren<Marker>(true), &mLeaf);
  // leaf was not switched off itself, but it is left out because a parent was.
  EXPECT_EQ(root.GetComponentsInChildren<Marker>(), (std::vector<Marker*>{&mRoot, &mOn}));
  // The order is depth first: off's branch is finished before on is reached.
  EXPECT_EQ(root.GetComponentsInChildren<Marker>(true), (std::vector<Marker*>{&mRoot, &mLeaf, &mOn}));
  // Going up, inactive objects are passed over and the search goes on to root. Going down from
  // off, the search above ended with nothing.
  EXPECT_EQ(leaf.GetComponentInParent<Marker>(), &mRoot) << "inactive self and parent are skipped";
  EXPECT_EQ(leaf.GetComponentInParent<Marker>(true), &mLeaf);
  // The nearest object comes first, and off is missing because it has no marker.
  EXPECT_EQ(mLeaf.GetComponentsInParent<Marker>(true), (std::vector<Marker*>{&mLeaf, &mRoot}));
  EXPECT_EQ(on.GetComponent<Transform>(), on.transform());
  EXPECT_EQ(on.GetComponent<Probe>(), nullptr);
  EXPECT_EQ(mOn.transform(), on.transform());
  EXPECT_EQ(mOn.name(), "on");
}

// A visitor may walk again, add components or throw: each walk still sees the components each object
// had when the walk reached it, and a walk after a throw starts clean.
TEST_F(TransformTest, WalksNestAndSeeTheComponentsAsTheyWereWhenReached) {
  auto& root = GameObject::Create("root");
  auto& child = GameObject::Create("child");
  child.transform()->SetParent(root.transform());
  auto& m1 = root.AddComponent<Marker>();
  auto& m2 = child.AddComponent<Marker>();
  std::vector<std::string> seen;
  root.VisitDown(false, [&](Component& c) {
    // The other component on these objects is their transform, which the walk visits first.
    seen.push_back(c.name() + (dynamic_cast<Marker*>(&c) ? ":marker" : ":other"));
    if (&c == &m1) {
      // Nested walks, deeper than any before, while the outer walk holds root's list.
      int inner = 0;
      child.VisitDown(false, [&](Component&) {
        // Returning true keeps the walk going. The limit lies far above the eight visits expected,
        // so a walk that ran on would end and fail the count below.
        child.VisitUp(false, [&](Component&) { return ++inner < 100; });
        return true;
      });
      EXPECT_EQ(inner, 8) << "for each of child's 2 components, up through child's 2 and root's 2";
      // Root's list was taken when the walk reached it, so the new marker is missing from the
      // entries compared below but counted by the query at the end.
      root.AddComponent<Marker>();  // not visited by this walk
    }
    return true;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"root:other", "root:marker", "child:other", "child:marker"}));
  EXPECT_THROW(root.VisitDown(false, [](Component&) -> bool { throw std::runtime_error("visitor"); }), std::runtime_error);
  // The throw above cut a walk short at its first component. This one must still find all three
  // markers: m1, the one added during the walk and m2, which is last because child follows root.
  EXPECT_EQ(root.GetComponentsInChildren<Marker>().size(), 3u);
  EXPECT_EQ(root.GetComponentsInChildren<Marker>().back(), &m2);
}

}  // namespace
