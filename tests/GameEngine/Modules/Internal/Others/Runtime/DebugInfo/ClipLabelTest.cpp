// The clip-name label over a real animator (the animation kit's catalog fixture): the clip it plays,
// unmirrored under a mirrored parent.
#include <gtest/gtest.h>

#include "GameEngine/Modules/Internal/Others/Runtime/DebugLabels/ShowAnimationName.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Transform.h"
#include "Platform/UI/RectTransform.h"
#include "tests/GameEngine/Modules/Internal/Animators/AnimationKitFixture.h"

namespace Lumeko::Testing {
namespace {

using namespace Engine;

class ClipLabelTest : public AnimationKitFixture {
 protected:
  Others::ShowAnimationName& Label(GameObject& parent) {
    GameObject& label = GameObject::Create<RectTransform>("Label");
    label.transform()->SetParent(parent.transform());
    label.transform()->SetLocalPosition({3, 3, 0});
    auto& name = label.AddComponent<Others::ShowAnimationName>();
    name.textCpmt = &label.AddComponent<UI::Text>();
    return name;
  }
};

TEST_F(ClipLabelTest, TheAnimatorsClipReadsUnmirrored) {
  struct Case {
    bool withPlayer;
    Vector3 parentScale, labelScale;
  } cases[] = {
      {false, {-2, 2, 1}, {-1, 1, 0.5f}},
      {false, {4, -2, 2}, {1, -0.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    GameObject& hero = Hero(c.withPlayer);
    hero.transform()->SetLocalScale(c.parentScale);
    auto& name = Label(hero);
    Frames(2);
    EXPECT_EQ(name.transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(name.textCpmt.Get()->text(), "idle");
    Vector3 s = name.transform()->localScale();
    EXPECT_NEAR(s.x, c.labelScale.x, 1e-5f);
    EXPECT_NEAR(s.y, c.labelScale.y, 1e-5f);
    EXPECT_NEAR(s.z, c.labelScale.z, 1e-5f);
    Object::DestroyImmediate(&hero);
  }
}

// A parent squashed to no width has no reading direction: the label keeps its scale instead of
// dividing by zero into infinite or NaN scales.
TEST_F(ClipLabelTest, AParentWithoutWidthLeavesTheScale) {
  GameObject& hero = Hero(false);
  hero.transform()->SetLocalScale({0, 2, 1});
  auto& name = Label(hero);
  name.transform()->SetLocalScale({1, 1, 1});
  Frames(2);
  EXPECT_EQ(name.textCpmt.Get()->text(), "idle");
  EXPECT_EQ(name.transform()->localScale(), Vector3(1, 1, 1));
}

TEST_F(ClipLabelTest, WithoutAnAnimatorNothingChanges) {
  GameObject& plain = GameObject::Create("Plain");
  plain.transform()->SetLocalScale({-2, 2, 1});
  auto& name = Label(plain);
  const Vector3 scale = name.transform()->localScale();
  Frames(2);
  EXPECT_EQ(name.textCpmt.Get()->text(), "");
  EXPECT_EQ(name.transform()->localScale(), scale);
}

}  // namespace
}  // namespace Lumeko::Testing
