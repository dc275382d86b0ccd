// Animator helpers: finding clips, jumping to states, the "DoAction"/"DoStringAction" listener with its
// use count, what a scene unload takes back, and the named-event listener with its keys.
#include <gtest/gtest.h>

#include "GameEngine/Modules/Internal/Animators/AnimEventListener.h"
#include "Platform/Core/CoreBindings.h"
#include "Platform/Core/GameObject.h"
#include "tests/GameEngine/Modules/Internal/Animators/AnimationKitFixture.h"

namespace Lumeko::Testing {
namespace {

using Modules::Animators::AnimationEventListener;
using Modules::Animators::AnimatorExtension;
using Modules::Animators::AnimEventListener;
using X = AnimatorExtension;

class AnimatorExtensionTest : public AnimationKitFixture {};

TEST_F(AnimatorExtensionTest, ClipsComeFromTheClipPlayerFirstThenTheController) {
  auto& plain = Hero(false);
  auto& a = AnimatorOf(plain);
  auto clips = X::GetClips(a);
  ASSERT_TRUE(clips);
  ASSERT_EQ(clips->size(), 3u);
  EXPECT_EQ((*clips)[2]->name(), "run");
  EXPECT_FLOAT_EQ(X::GetAnimationLenghtByName(a, "fall"), 1);
  EXPECT_EQ(X::GetAnimationLenghtByName(a, "none"), 0);
  EXPECT_EQ(X::GetClip(a, "none"), nullptr);
  EXPECT_EQ(CountLog(Engine::LogType::Error, "找不到该动画：none"), 1u);
  // With a clip player the loaded clips answer, empty before its graph exists.
  auto& hero = Hero();
  auto& h = AnimatorOf(hero);
  EXPECT_TRUE(X::GetClips(h)->empty());
  X::InitGraph(h);
  auto* main = X::GetAnimationPlayableController(h);
  ASSERT_EQ(main, X::AddAnimationPlayableController(h));
  main->Init();
  main->CreatePlayableGraph();
  ASSERT_EQ(X::GetClips(h)->size(), 1u);  // the first clip of its map
  EXPECT_EQ(X::GetClips(h)->front()->name(), "idle");
  // No controller and no clip player: no clips, no error.
  auto& bare = Engine::GameObject::Create("Bare").AddComponent<Engine::Animator>();
  ClearLog();
  EXPECT_FALSE(X::GetClips(bare));
  EXPECT_EQ(X::GetClip(bare, "idle"), nullptr);
  EXPECT_EQ(CountLog(Engine::LogType::Error), 0u);
}

TEST_F(AnimatorExtensionTest, GotoAndStopShowsTheEndOfAStateAndGotoAndPlayRuns) {
  auto& hero = Hero(false);
  auto& a = AnimatorOf(hero);
  X::GotoAndStop(a, "fall", 1);
  Frames(3);
  EXPECT_NEAR(X(hero), 9.99f, 1e-4);
  EXPECT_TRUE(X::IsPlayAnimation(a, "fall"));
  EXPECT_FALSE(X::IsPlayAnimation(a, "idle"));
  EXPECT_EQ(X::GetClip(a, "fall", 0)->name(), "fall");
  X::GotoAndPlay(a, "run", 0.5f, -1, 1);
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(X(hero), 105);
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(X(hero), 100);  // state speed 2: 0.5 + 0.5 wraps
  ASSERT_EQ(X::GetAnimatorClipInfos(a, 0).size(), 1u);
}

TEST_F(AnimatorExtensionTest, TheListenersUseCountEndsItAndItsLaterEventsFindNoOne) {
  auto& hero = Hero(false);
  auto& a = AnimatorOf(hero);
  int starts = 0, ends = 0;
  X::Action start = [&] { ++starts; }, end = [&] { ++ends; };
  auto* l = X::AddAnimationStartEvent(a, "idle", start, 3);
  ASSERT_EQ(l, X::AddAnimationEndEvent(a, "idle", end, 1, /*overwriteAction=*/false));
  EXPECT_EQ(l->Times, 1);  // the last call's count holds
  Frames(1);                // idle starts at 0: DoAction runs both callbacks, once
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(hero.GetComponent<AnimationEventListener>(), nullptr);
  ClearLog();
  Frames(60);  // the end (and the next start) find no receiver now
  EXPECT_EQ(starts + ends, 2);
  EXPECT_GE(CountLog(Engine::LogType::Warning, "AnimationEvent 'DoAction' on animation 'idle' has no receiver"), 1u);
  // Unlimited: 0 or less.
  int runs = 0;
  auto* again = X::AddAnimationEvent(a, "idle", 0.5f, [&] { ++runs; }, 0);
  Frames(60);
  EXPECT_EQ(runs, 3);  // every "DoAction" of the clip reaches it: 0.5, 1, and 0 after the wrap
  EXPECT_EQ(again->Times, 0);
  again->Once();
  EXPECT_EQ(again->Times, 1);
}

TEST_F(AnimatorExtensionTest, StringEventsOfOneTimeKeepTheFirstText) {
  auto& hero = Hero(false);
  auto& a = AnimatorOf(hero);
  std::vector<std::string> texts;
  X::AddAnimationStartEvent(a, "idle", [&](const std::string& s) { texts.push_back("a:" + s); },
                            R"({"animationName":"idle","eventType":1})");
  X::AddAnimationStartEvent(a, "idle", [&](const std::string& s) { texts.push_back("b:" + s); },
                            R"({"animationName":"idle","eventType":2})", -1, false);
  Frames(1);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], R"(a:{"animationName":"idle","eventType":1})");
  EXPECT_EQ(texts[1], R"(b:{"animationName":"idle","eventType":1})");
  // A text that is no clip information, or names a clip the animator lacks: nothing, count untouched.
  auto* l = hero.GetComponent<AnimationEventListener>();
  l->Times = 2;
  texts.clear();
  for (const char* bad : {"not json", "[1]", R"({"animationName":"nope"})", R"({"animationName":3})"}) l->DoStringAction(bad);
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(l->Times, 2);
  l->DoStringAction(R"({"animationName":"run"})");
  EXPECT_EQ(texts.size(), 2u);
  EXPECT_EQ(l->Times, 1);
}

TEST_F(AnimatorExtensionTest, ASceneUnloadTakesBackTheAddedEventsOnly) {
  auto& hero = Hero(false);
  auto& a = AnimatorOf(hero);
  auto idle = X::GetClip(a, "idle");
  auto before = idle->events();
  ASSERT_EQ(before.size(), 3u);  // authored: Step at 0 and 0.5, Authored at 0.25
  X::AddAnimationStartEvent(a, "idle", [] {});
  X::AddAnimationEvent(a, "idle", "Step", 0.5f, "dropped");  // Step at 0.5 exists: not added
  X::AddAnimationEvent(a, "idle", "Other", 0.75f, "x");
  X::AddAnimationEvent(a, "nope", "Other", 0.75f, "x");  // no clip: logged, nothing recorded
  EXPECT_EQ(idle->events().size(), 5u);
  EXPECT_TRUE(X::hasEventInClipNameAndTime(idle, 0.75f, "Other"));
  EXPECT_FALSE(X::hasEventInClipNameAndTime(idle, 0.7f, "Other"));
  EXPECT_EQ(AnimationEventListener::clips.size(), 3u);  // every call that found the clip, duplicates too
  auto other = Engine::SceneManagement::SceneManager::CreateScene("Other");
  Engine::SceneManagement::SceneManager::UnloadScene(other);
  EXPECT_EQ(idle->events(), before);
  EXPECT_TRUE(AnimationEventListener::clips.empty());
  // The clean-up outlives the listeners.
  Engine::Object::DestroyImmediate(hero.GetComponent<AnimationEventListener>());
  X::AddAnimationEvent(a, "idle", "Other", 0.75f, "x");
  Engine::SceneManagement::SceneManager::UnloadScene(Engine::SceneManagement::SceneManager::CreateScene("Third"));
  EXPECT_EQ(idle->events(), before);
  // UnSubscription removes everything, authored events included; a null clip is left alone.
  X::UnSubscription(idle);
  EXPECT_TRUE(idle->events().empty());
  X::UnSubscription(nullptr);
}

TEST_F(AnimatorExtensionTest, GraphPlayAndStopReachTheSubControllers) {
  auto& hero = Hero();
  auto& a = AnimatorOf(hero);
  auto* main = X::GetAnimationPlayableController(a);
  main->Init();
  main->CreatePlayableGraph();
  ASSERT_EQ(main->subPlayableControllers.size(), 2u);
  X::GraphStop(a);
  EXPECT_FALSE(main->graph.IsPlaying());
  EXPECT_FALSE(main->subPlayableControllers[1]->graph.IsPlaying());
  X::GraphPlay(a);
  EXPECT_TRUE(main->graph.IsPlaying());
  EXPECT_TRUE(main->subPlayableControllers[0]->graph.IsPlaying());
  X::GraphPlay(AnimatorOf(Hero(false)));  // no clip player: nothing
}

// ---- the named-event listener ---------------------------------------------------------------------

TEST_F(AnimatorExtensionTest, EventKeysNameTheClipTheTimeAndTheArgument) {
  Engine::RegisterCoreBindings();  // engine objects hash by the instance id their binding reads
  auto& hero = Hero(false);
  auto* l = AnimEventListener::Get(&hero);
  ASSERT_EQ(l, AnimEventListener::Get(&hero));
  EXPECT_EQ(AnimEventListener::Get(nullptr), nullptr);
  struct Case {
    float time;
    const char* text;
  } cases[] = {{0.5f, "0.5"}, {1, "1"}, {1.25f, "1.25"}, {0.1f, "0.1"}, {10, "10"}, {1234567.f, "1234567"}, {1e-5f, "1E-05"}};
  for (const Case& c : cases) EXPECT_EQ(AnimEventListener::TimeText(c.time), c.text);
  std::string empty = l->MakeKey("idle", 1, {});
  EXPECT_EQ(empty, "idle_1_" + std::to_string(l->EMPTY_ARG));
  EXPECT_EQ(l->MakeKey("idle", 1, Engine::Reflection::Value::Ref(hero)), "idle_1_" + std::to_string(hero.GetInstanceID()));
  EXPECT_EQ(l->MakeKey("idle", 1, Engine::Reflection::Value::From(std::string("a"))),
            l->MakeKey("idle", 1, Engine::Reflection::Value::From(std::string("a"))));
  EXPECT_NE(l->MakeKey("idle", 1, Engine::Reflection::Value::From(2.0)), empty);
}

TEST_F(AnimatorExtensionTest, NamedEventsFireRegisteredCallbacksAndRemoveByNameAndTime) {
  auto& hero = Hero(false);
  auto* l = AnimEventListener::Get(&hero);
  std::vector<std::string> fired;
  auto plain = [&](const char* tag) { return AnimEventListener::VoidDelegate([&fired, tag] { fired.push_back(tag); }); };
  EXPECT_TRUE(l->AddEvent1("idle", 0.5f, plain("half")));
  EXPECT_TRUE(l->AddEvent1("idle", 0.5f, plain("half2")));  // same key: appended
  EXPECT_TRUE(l->AddEvent1("run", 1, plain("one")));
  EXPECT_TRUE(l->AddEvent1("run", 1.5f, plain("one-half")));
  EXPECT_TRUE(l->AddEvent1("run", 10, plain("ten")));
  EXPECT_FALSE(l->AddEvent1("nope", 1, plain("x")));
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "not found animation clip #nope# on GameObject #Hero#"), 1u);
  EXPECT_EQ(l->eventsMap.size(), 4u);
  // AddEvent2 with a null argument joins the plain entry; only the object callbacks run then.
  std::vector<bool> nulls;
  EXPECT_TRUE(l->AddEvent2("idle", 0.5f, AnimEventListener::ObjectDelegate([&](Engine::Reflection::Value v) {
                             nulls.push_back(v.IsNull());
                           }),
                           {}));
  EXPECT_EQ(l->eventsMap.size(), 4u);
  Frames(1, 0.25);
  Frames(2, 0.25);  // idle passes 0.5
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(nulls, std::vector<bool>{true});
  // Removing time 1 of "run" keeps 1.5 and 10.
  l->RemoveEvent("run", 1);
  EXPECT_EQ(l->eventsMap.size(), 3u);
  EXPECT_TRUE(l->eventsMap.contains(l->MakeKey("run", 1.5f, {})));
  EXPECT_TRUE(l->eventsMap.contains(l->MakeKey("run", 10, {})));
  l->Print();
  EXPECT_EQ(CountLog(Engine::LogType::Log, "eventName:run_1.5_"), 1u);
  l->RemoveEvent("run");
  EXPECT_EQ(l->eventsMap.size(), 1u);
  // The entry's event stays on the clip and fires into nothing.
  X::GotoAndPlay(AnimatorOf(hero), "run", 0);
  Frames(8, 0.25);
  EXPECT_TRUE(fired.empty());
}

}  // namespace
}  // namespace Lumeko::Testing
