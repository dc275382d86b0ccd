// Destroyed objects outside a frame: freed at once, unless a FreeHold lives; then freed when the last
// hold ends (or at the end of the frame when one ends inside a frame).
#include <gtest/gtest.h>

#include "Platform/Core/FreeHold.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/ScriptBehaviour.h"

namespace {

using namespace Engine;

struct Tracked : ScriptBehaviour {
  static inline int alive = 0;
  Tracked() { ++alive; }
  ~Tracked() override { --alive; }
  std::function<void()> onUpdate;

 protected:
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

class FreeHoldTest : public ::testing::Test {
 protected:
  void SetUp() override { PlayerLoop::ResetEngine(); }
  void TearDown() override { PlayerLoop::ResetEngine(); }
};

TEST_F(FreeHoldTest, OutsideAFrameAHoldKeepsTheMemoryUntilItEnds) {
  auto& go = GameObject::Create("piece");
  Tracked* t = &go.AddComponent<Tracked>();
  Handle<Tracked> h = t;
  {
    FreeHold outer;
    {
      FreeHold inner;
      Object::DestroyImmediate(&go);
      EXPECT_TRUE(h.IsNull());
      EXPECT_TRUE(t->IsDestroyed());  // still valid memory (the sanitizer build checks)
      EXPECT_EQ(Tracked::alive, 1);
    }
    EXPECT_TRUE(FreeHold::Active());
    EXPECT_EQ(Tracked::alive, 1);
  }
  EXPECT_FALSE(FreeHold::Active());
  EXPECT_EQ(Tracked::alive, 0);

  // Without a hold the object goes at once.
  auto& other = GameObject::Create("other");
  other.AddComponent<Tracked>();
  Object::DestroyImmediate(&other);
  EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(FreeHoldTest, AHoldEndingInsideAFrameLeavesTheFreeingToTheFrameEnd) {
  PlayerLoop loop;
  auto& go = GameObject::Create("piece");
  Tracked& t = go.AddComponent<Tracked>();
  bool seenAfterHold = false;
  t.onUpdate = [&] {
    {
      FreeHold hold;
      Object::DestroyImmediate(t.gameObject());
    }
    seenAfterHold = Tracked::alive == 1 && t.IsDestroyed();
  };
  loop.RunFrame(0.01);
  EXPECT_TRUE(seenAfterHold);
  EXPECT_EQ(Tracked::alive, 0);

  // A hold taken before a frame and kept across it keeps its objects past the frame's end.
  auto& kept = GameObject::Create("kept");
  Tracked* k = &kept.AddComponent<Tracked>();
  {
    FreeHold hold;
    Object::Destroy(&kept);
    loop.RunFrame(0.01);
    EXPECT_TRUE(k->IsDestroyed());
    EXPECT_EQ(Tracked::alive, 1);
  }
  EXPECT_EQ(Tracked::alive, 0);
}

}  // namespace
