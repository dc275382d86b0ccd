// Animators: poses on scaled time, loop and once, state information, layers, and clip events: when they
// fire, on which components, with which argument.
#include <gtest/gtest.h>

#include "Platform/Animation/AnimationBindings.h"
#include "Platform/Animation/SpriteTarget.h"
#include "Platform/Assets/Sprite.h"
#include "Platform/Core/Time.h"
#include "Platform/UI/Graphic.h"
#include "tests/Platform/Animation/AnimationFixture.h"

namespace Lumeko::Testing::Anim {
namespace {

// Drives animators frame by frame on the manual clock and checks the pose, the state information
// and the log of clip events. Most tests build an object through the fixture, optionally call
// Play, step frames and then compare. A state's first frame shows its start time without
// advancing, so n frames move it by n - 1 steps; the expected numbers rest on that. Event order is
// read from the shared call log, which tests clear when an earlier phase has already written to
// it.
class AnimatorTest : public AnimationFixture {};

TEST_F(AnimatorTest, CurvesAreLinearAndHeldBeyondTheirKeys) {
  // The keys are given out of order on purpose. Between (0, 0) and (1, 10), time 0.25 gives 2.5;
  // from 1 to 2 the value is flat at 10.
  auto c = Engine::AnimationCurve::Linear({{1, 10}, {0, 0}, {2, 10}});
  EXPECT_EQ(c.keys.front().time, 0);  // sorted
  EXPECT_EQ(c.Evaluate(-1), 0);
  EXPECT_EQ(c.Evaluate(0.25f), 2.5f);
  EXPECT_EQ(c.Evaluate(1.5f), 10);
  EXPECT_EQ(c.Evaluate(7), 10);
  // AddKey returns the sorted position: the times become 0, 0.5, 1, 2, so the new key is at 1. It
  // also bends the curve, which gave 5 at 0.5 before and now gives 1.
  int index = c.AddKey(Engine::Keyframe(0.5f, 1));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(c.Evaluate(0.5f), 1);
  // A curve without keys evaluates to 0.
  EXPECT_EQ(Engine::AnimationCurve().Evaluate(3), 0);
}

TEST_F(AnimatorTest, TheFirstStatePlaysOnScaledTimeLoopingOrHeld) {
  auto& loop = Animated({Clip("walk", true)});
  auto& once = Animated({Clip("fall", false)}, "Other");
  Frames(1, 0.25);  // the start pose first
  EXPECT_EQ(loop.transform()->localPosition().x, 0);
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(loop.transform()->localPosition().x, 2.5f);
  Engine::Time::SetTimeScale(2);
  // Two frames of 0.25 at scale 2 add 1 to the 0.25 already played, so both animators stand at
  // 1.25.
  Frames(2, 0.25);
  EXPECT_FLOAT_EQ(loop.transform()->localPosition().x, 2.5f);  // 1.25 wraps to 0.25
  EXPECT_FLOAT_EQ(once.transform()->localPosition().x, 10);     // held at the end
  // The time keeps counting past the end even though the pose is held there.
  EXPECT_FLOAT_EQ(once.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.25f);
  EXPECT_TRUE(loop.GetCurrentAnimatorStateInfo(0).loop);
  EXPECT_TRUE(loop.GetCurrentAnimatorStateInfo(0).IsName("walk"));
  // A state answers to its bare name and to its name qualified by the layer.
  EXPECT_TRUE(loop.GetCurrentAnimatorStateInfo(0).IsName("Base.walk"));
  EXPECT_FALSE(loop.GetCurrentAnimatorStateInfo(0).IsName("fall"));
  // Speed 0 freezes the pose where it stands instead of returning it to the start.
  loop.SetSpeed(0);
  Frames(2, 0.25);
  EXPECT_FLOAT_EQ(loop.transform()->localPosition().x, 2.5f);
}

TEST_F(AnimatorTest, PlayPicksAStateByLayerAndTime) {
  auto walk = Clip("walk", true), jump = Clip("jump", false, 100, 200);
  auto& go = Engine::GameObject::Create("Hero");
  auto& a = go.AddComponent<Engine::Animator>();
  // The wave holds x at 0 and y at 5, so both layers animate x and the test can see which one
  // wins.
  auto upper = Clip("wave", true, 0, 0);
  upper->SetCurve("", Engine::AnimatedProperty::PositionY, Engine::AnimationCurve::Linear({{0, 5}, {1, 5}}));
  a.SetRuntimeAnimatorController(Engine::AnimatorController::Create(
      "ctrl", {{"Base", {{"walk", "", walk, 1}, {"jump", "", jump, 2}}}, {"Upper", {{"wave", "", upper, 1}}}}));
  EXPECT_EQ(a.layerCount(), 2);
  EXPECT_EQ(a.GetLayerIndex("Upper"), 1);
  EXPECT_EQ(a.GetLayerName(1), "Upper");
  a.Play("jump", -1, 0.5f);  // -1: the first layer that has it
  Frames(1, 0.1);
  // The jump at half its length would put x at 150; the upper layer's 0 is written over it.
  EXPECT_FLOAT_EQ(go.transform()->localPosition().x, 0);  // the later layer's curve on x wins
  EXPECT_FLOAT_EQ(go.transform()->localPosition().y, 5);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("jump"));
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  Frames(1, 0.1);
  // 0.5 + 0.1 x 2 = 0.7.
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.7f);  // state speed 2
  auto infos = a.GetCurrentAnimatorClipInfo(0);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].clip, jump);
  EXPECT_EQ(infos[0].weight, 1);
  a.Play("nothing");
  // The base layer has a "walk", but a search limited to layer 1 does not fall back to it. Both
  // failed calls warn and leave the current state playing.
  a.Play("walk", 1);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "no state \"nothing\""), 1u);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "no state \"walk\" in layer 1"), 1u);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("jump"));
}

TEST_F(AnimatorTest, EventsFireWhenPlaybackPassesThem) {
  // Frames of 0.25 s; a state starts at its Play, shows that frame first and advances from the next.
  struct Case {
    // Each row is a start time and a frame count, with the start frame not advancing. The third
    // row stands at 0.5, 0.75 and 1: reaching 1 fires the end event and the 0 of the next round in
    // the same frame. Starting at 0 fires the event at 0, but starting at 0.5 or at 1 does not
    // fire the event lying there.
    const char* what;
    bool loop;
    float start;
    int frames;
    const char* fired;
  } cases[] = {
      {"a loop from 0: at 0, then each, then 0 again after the wrap", true, 0, 6, "0 0.5 1 0"},
      {"once from 0: the end fires, nothing after", false, 0, 8, "0 0.5 1"},
      {"a jump to 0.5 skips 0 and 0.5", true, 0.5f, 3, "1 0"},
      {"a jump to 0.25", false, 0.25f, 4, "0.5 1"},
      {"once from its end", false, 1, 3, ""},
  };
  for (const Case& c : cases) {
    Calls().clear();
    auto& a = Animated({Clip("c", c.loop)});
    // Called before any frame, so the given start replaces the default start at 0 and that state's
    // events stay silent.
    a.Play("c", 0, c.start);
    Frames(c.frames, 0.25);
    EXPECT_EQ(Joined(), c.fired) << c.what;
    // All receivers write to one log, so an animator left alive would add its events to the next
    // case.
    Engine::Object::DestroyImmediate(a.gameObject());
  }
}

TEST_F(AnimatorTest, ALongFrameFiresEveryEventItPassesInOrder) {
  auto& a = Animated({Clip("c", true)});
  // Uses up the start frame; the event it fires at 0 is cleared before the long one.
  Frames(1, 0.1);
  Calls().clear();
  Engine::Time::SetTimeScale(6);  // 0.3 x 6 = 1.8 s in one frame: to 1.8 across the wrap
  Frames(1, 0.3);
  // Going from 0 to 1.8 passes 0.5 and 1, then 0 and 0.5 of the second round.
  EXPECT_EQ(Joined(), "0.5 1 0 0.5");
  Calls().clear();
  a.Play("c", 0, 0.9f);  // a jump mid-play: what it skips never fires
  Engine::Time::SetTimeScale(1);
  Frames(1, 0.25);
  EXPECT_EQ(Joined(), "");
  Frames(1, 0.25);
  // From 0.9 to 1.15 the play passes the end and the start of the next round.
  EXPECT_EQ(Joined(), "1 0");
}

TEST_F(AnimatorTest, EventsReachEveryReceivingComponentWithTheirArgument) {
  auto clip = std::make_shared<Engine::AnimationClip>("shapes");
  clip->SetLength(1);
  // All events sit at time 0, so one frame fires them all, in the order of this list. The last two
  // have no method that can take them.
  clip->SetEvents({Ev(0, "Hit"), Ev(0, "Text", "hello"), Ev(0, "Number", "", 2.5f), Ev(0, "Whole", "", 3),
                   Ev(0, "Event", "x"), Ev(0, "TwoArgs"), Ev(0, "Missing")});
  auto& a = Animated({clip});
  a.gameObject()->GetComponent<Receiver>()->tag = "first";
  a.gameObject()->AddComponent<Engine::SpriteRenderer>();  // no receiving methods
  a.gameObject()->AddComponent<Receiver>().tag = "second";
  Frames(1);
  // The outer order is by event and the inner one by component: both receivers get "Hit" before
  // either gets "Text".
  EXPECT_EQ(Joined(),
            "first:Hit second:Hit first:Text(hello) second:Text(hello) first:Number(2.500000) second:Number(2.500000) "
            "first:Whole(3) second:Whole(3) first:Event(Event,x) second:Event(Event,x)");
  // One warning for the event, not one for each component that lacks the method.
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "AnimationEvent 'TwoArgs' on animation 'shapes' has no receiver"), 1u);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "AnimationEvent 'Missing' on animation 'shapes' has no receiver"), 1u);
}

TEST_F(AnimatorTest, AReceiverThatDestroysTheObjectEndsTheStep) {
  auto clip = Clip("c", false);
  // Three events of one time: the last must stay silent because the second removes the object.
  clip->SetEvents({Ev(0, "E0"), Ev(0, "Destroy"), Ev(0, "E5")});
  // A handle rather than a reference, since the animator is gone after the first frame and can
  // then only be asked whether it is null.
  Engine::Handle<Engine::Animator> a(&Animated({clip}));
  Frames(1);
  EXPECT_TRUE(a.IsNull());
  EXPECT_EQ(Joined(), "0");
  // Nothing is compared here; stepping on after the object is gone simply has to work.
  Frames(2);
}

TEST_F(AnimatorTest, EventsOfOneTimeFireInClipOrderAndAddedEventsKeepIt) {
  auto clip = Clip("c", false);
  // Sorting by time keeps the given order among equals: E1, then E5 before E0. An added event goes
  // behind those of its own time, so Text lands at index 1 and Hit at the end.
  clip->SetEvents({Ev(0.5f, "E5"), Ev(0, "E1"), Ev(0.5f, "E0")});
  clip->AddEvent(Ev(0.5f, "Hit"));
  clip->AddEvent(Ev(0, "Text", "a"));
  ASSERT_EQ(clip->events().size(), 5u);
  EXPECT_EQ(clip->events()[0].functionName, "E1");
  EXPECT_EQ(clip->events()[1].functionName, "Text");
  EXPECT_EQ(clip->events()[4].functionName, "Hit");
  Animated({clip});
  Frames(3, 0.25);
  // The log shows method names, not times: E1 sits at time 0 here and still writes "1".
  EXPECT_EQ(Joined(), "1 r:Text(a) 0.5 0 r:Hit");
}

TEST_F(AnimatorTest, SpriteCurvesStepThroughLoadedSpritesAndColoursBlend) {
  std::map<std::string, std::shared_ptr<Engine::Assets::Sprite>> sprites;
  for (const char* n : {"a", "b"})
    sprites[n] = std::make_shared<Engine::Assets::Sprite>(
        n, std::make_shared<Engine::Assets::Texture2D>(n, 1, 1, std::vector<std::uint8_t>{255, 255, 255, 255}));
  int loads = 0;
  Engine::Animation::SetAddressLoader([&](const std::string& address, Engine::Assets::AssetKind kind) {
    // Counts every request, the failing address included; the last check depends on it.
    ++loads;
    EXPECT_EQ(kind, Engine::Assets::AssetKind::Sprite);
    auto it = sprites.find(address);
    return it == sprites.end() ? nullptr : std::static_pointer_cast<Engine::Assets::Asset>(it->second);
  });
  auto clip = std::make_shared<Engine::AnimationClip>("blink");
  clip->SetLength(1);
  clip->SetLooping(true);
  // The keys are unsorted on purpose; by time they are a at 0, b at 0.5 and the missing one at
  // 0.75.
  clip->SetSpriteCurve("Body", {{0.5f, "b"}, {0, "a"}, {0.75f, "missing"}});
  clip->SetCurve("Body", Engine::AnimatedProperty::ColorA, Engine::AnimationCurve::Linear({{0, 1}, {1, 0}}));
  auto& a = Animated({clip});
  auto& body = Engine::GameObject::Create("Body");
  // The curves address their target by the path "Body", so the object must hang below the animator
  // before the first frame.
  body.transform()->SetParent(a.transform(), false);
  auto& renderer = body.AddComponent<Engine::SpriteRenderer>();
  Frames(1, 0.25);
  ASSERT_TRUE(renderer.sprite());
  EXPECT_EQ(renderer.sprite()->name(), "a");
  auto first = renderer.sprite();
  // Time 0.25: sprites do not blend, so "a" stays until 0.5, while alpha has moved linearly from 1
  // to 0.75.
  Frames(1, 0.25);
  EXPECT_EQ(renderer.sprite(), first);  // the same renderer sprite for the same loaded one
  EXPECT_FLOAT_EQ(renderer.color.a, 0.75f);
  Frames(1, 0.25);
  EXPECT_EQ(renderer.sprite()->name(), "b");
  Frames(1, 0.25);  // 0.75: no sprite there; the last one stays
  EXPECT_EQ(renderer.sprite()->name(), "b");
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "no sprite at 'missing'"), 1u);
  // Runs from 0.75 to 1.75, passing all three keys again. The count staying at 3 shows that a
  // failed load isn't repeated either.
  Frames(4, 0.25);
  EXPECT_EQ(loads, 3);  // each key loads once
}

TEST_F(AnimatorTest, UnusableControllersAreRefusedWithTheReason) {
  auto clip = Clip("c", true);
  using L = Engine::AnimatorController::Layer;
  struct Case {
    const char* why;
    std::vector<L> layers;
    const char* says;
  } cases[] = {
      {"no layers", {}, "no layers"},
      {"a nameless layer", {{"", {{"s", "", clip, 1}}}}, "has no name"},
      {"an empty layer", {{"Base", {}}}, "has no states"},
      {"a nameless state", {{"Base", {{"", "", clip, 1}}}}, "has no name"},
      {"two states of one name", {{"Base", {{"s", "", clip, 1}, {"s", "", clip, 1}}}}, "two states"},
      {"a state without clip", {{"Base", {{"s", "", nullptr, 1}}}}, "names no clip"},
  };
  for (const Case& c : cases) {
    try {
      Engine::AnimatorController::Create("bad", c.layers);
      // Reached only if Create accepted the controller, which is the failure here.
      ADD_FAILURE() << c.why;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.why << ": " << e.what();
    }
  }
  // A state whose clip address gives none plays nothing, warned once.
  Engine::Animation::SetAddressLoader([](const std::string&, Engine::Assets::AssetKind) { return nullptr; });
  auto& go = Engine::GameObject::Create("G");
  auto& a = go.AddComponent<Engine::Animator>();
  // Create accepts this state because it has an address; that no clip is behind it shows only when
  // it plays.
  a.SetRuntimeAnimatorController(Engine::AnimatorController::Create("c", {{"Base", {{"s", "Assets/none.anim", nullptr, 1}}}}));
  Frames(3);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "has no clip at 'Assets/none.anim'"), 1u);
  EXPECT_TRUE(a.GetCurrentAnimatorClipInfo(0).empty());
}

}  // namespace
}  // namespace Lumeko::Testing::Anim
