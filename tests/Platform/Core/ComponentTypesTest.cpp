// Components added by registered type and their public instance fields copied through the registry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/Registration/ComponentTypes.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Log/Debug.h"

namespace ComponentTypesTest {

// Registers three script types and checks two services that work from the registry: adding a
// component when only its type is known, and copying fields between two instances. The
// LUMEKO_REFLECT bodies decide what the registry lists, and the tests compare that list with the
// plain C++ members. Piece has one field for each case of interest: inherited, plain, shared,
// const, non-public and unregistered. The engine is reset around each test, so objects made by one
// do not reach the next.
class Base : public Engine::ScriptBehaviour {
 public:
  int baseCount = 1;
};
LUMEKO_REFLECTABLE(Base);

class Piece : public Base {
 public:
  static inline int awakes = 0;
  float speed = 1;
  std::string label = "piece";
  std::shared_ptr<std::vector<int>> shared = std::make_shared<std::vector<int>>();
  // Registered like the others, but const, so the copy passes over it and does not count it.
  const int fixed = 3;
  Engine::Vector3 at{};
  int hidden = 5;   // registered as non-public
  int unlisted = 6; // not registered at all

 protected:
  void Awake() override { ++awakes; }
};
LUMEKO_REFLECTABLE(Piece);

// Registered without a component constructor.
class Plain : public Engine::ScriptBehaviour {};
LUMEKO_REFLECTABLE(Plain);

LUMEKO_REFLECT(Base) {
  r.Name("Test.Base").Base<Engine::ScriptBehaviour>();
  r.Field("baseCount", &Base::baseCount);
}
LUMEKO_REFLECT(Piece) {
  // Naming Base as the parent is what lets baseCount, registered only on Base, be copied for a
  // Piece.
  r.Name("Test.Piece").Base<Base>();
  // This registers the one constructor that AddComponent by type relies on; Plain lacks it and
  // gets nullptr.
  Engine::ComponentConstructor(r);
  r.Field("speed", &Piece::speed);
  r.Field("label", &Piece::label);
  r.Field("shared", &Piece::shared);
  r.Field("fixed", &Piece::fixed);
  r.Field("at", &Piece::at);
  r.Field("hidden", &Piece::hidden).NonPublic();
}
LUMEKO_REFLECT(Plain) { r.Name("Test.Plain"); }

namespace {

using Engine::Reflection::TypeOf;

class ComponentTypes : public ::testing::Test {
 protected:
  void SetUp() override { Engine::PlayerLoop::ResetEngine(); }
  void TearDown() override { Engine::PlayerLoop::ResetEngine(); }
};

TEST_F(ComponentTypes, AddedByRegisteredType) {
  auto& go = Engine::GameObject::Create("target");
  // The counter is static and outlives an engine reset, so it is zeroed before counting.
  Piece::awakes = 0;
  Engine::Component* made = Engine::AddComponent(go, TypeOf<Piece>());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made, go.GetComponent<Piece>());
  // Awake has already run when AddComponent returns; no frame is needed.
  EXPECT_EQ(Piece::awakes, 1);
  EXPECT_EQ(Engine::RegisteredTypeOf(*made), TypeOf<Piece>());

  // No component constructor (or no type): nothing added.
  std::size_t before = go.GetAllComponents().size();
  EXPECT_EQ(Engine::AddComponent(go, TypeOf<Plain>()), nullptr);
  EXPECT_EQ(Engine::AddComponent(go, {}), nullptr);
  EXPECT_EQ(go.GetAllComponents().size(), before);
  // Scripts add components through their objects, not by calling the constructor.
  ASSERT_EQ(TypeOf<Piece>().Constructors().size(), 1u);
  EXPECT_FALSE(TypeOf<Piece>().Constructors()[0]->IsScriptVisible());
}

TEST_F(ComponentTypes, CopiesThePublicInstanceFieldsTheRegistryLists) {
  auto& a = Engine::GameObject::Create("a").AddComponent<Piece>();
  auto& b = Engine::GameObject::Create("b").AddComponent<Piece>();
  a.baseCount = 10;
  a.speed = 2.5f;
  a.label = "copied";
  a.shared->push_back(7);
  a.at = {1, 2, 3};
  a.hidden = 50;
  a.unlisted = 60;
  EXPECT_EQ(Engine::CopyPublicFields(a, b, TypeOf<Piece>()), 5u);  // baseCount, speed, label, shared, at
  EXPECT_EQ(b.baseCount, 10);
  EXPECT_EQ(b.speed, 2.5f);
  EXPECT_EQ(b.label, "copied");
  // Both pointers now share one vector, so a later push through either piece shows in both.
  EXPECT_EQ(b.shared, a.shared);  // shallow, as a field assignment
  EXPECT_TRUE(b.at.x == 1 && b.at.y == 2 && b.at.z == 3);
  EXPECT_EQ(b.hidden, 5);
  EXPECT_EQ(b.unlisted, 6);
}

}  // namespace
}  // namespace ComponentTypesTest
