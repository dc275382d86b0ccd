// Playable clip switching: a character's maps from its sync asset, the "Variant" sub-players, switching
// every animator by layer name in one frame, requests within a frame, and the preview switcher.
#include <gtest/gtest.h>

#include "GameEngine/Modules/Internal/AnimationPlayable/com.lumeko.2d.animationpreview/Runtime/AnimationPreviewPlayable.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Text/ArgumentException.h"
#include "tests/GameEngine/Modules/Internal/Animators/AnimationKitFixture.h"

namespace Lumeko::Testing {
namespace {

using Modules::AnimationPlayable::AnimationPlayableController;
using Modules::AnimationPlayable::MainAnimationPlayableController;

class ClipSwitchingTest : public AnimationKitFixture {
 protected:
  MainAnimationPlayableController& Player(Engine::GameObject& hero) {
    auto* main = hero.GetComponent<MainAnimationPlayableController>();
    EXPECT_TRUE(main);
    main->Init();
    return *main;
  }
  static Engine::GameObject& Part(Engine::GameObject& hero, const char* path) {
    return *hero.transform()->Find(path)->gameObject();
  }
  static std::string Keys(const Framework::Base::Tools::OrderedMap<std::string, std::string>& m) {
    std::string s;
    for (const auto& [k, v] : m) s += k + "=" + v + " ";
    return s;
  }
};

TEST_F(ClipSwitchingTest, InitFillsEveryAnimatorsMapsFromTheSyncAsset) {
  auto& hero = Hero();
  auto& main = Player(hero);
  ASSERT_TRUE(main.animData);
  // Active "Variant" animators in hierarchy order, at any depth; the inactive one is not taken.
  ASSERT_EQ(main.subPlayableControllers.size(), 2u);
  EXPECT_EQ(main.subPlayableControllers[0]->name(), "HatVariant");
  EXPECT_EQ(main.subPlayableControllers[1]->name(), "ShoeVariant");
  EXPECT_EQ(Part(hero, "CapeVariant").GetComponent<AnimationPlayableController>(), nullptr);
  EXPECT_EQ(Keys(*main.animKeyDic), "idle=c/idle.anim run=c/run.anim wave=c/missing.anim ");
  EXPECT_EQ(Keys(main.animNameDic), "idle=idle run=run wave=wave ");
  // State index 2 of each layer feeds the second sub-controller.
  EXPECT_EQ(Keys(main.subPlayableControllers[1]->animNameDic), "idle=shoe_idle run=shoe_run ");
  EXPECT_EQ(Keys(*main.subPlayableControllers[0]->animKeyDic), "hat_idle=c/hat_idle.anim hat_run=c/hat_run.anim ");
  EXPECT_EQ(main.GetClipNameByLayerName("run"), "run");
  EXPECT_THROW(main.GetClipNameByLayerName("nothing"), Engine::ArgumentException);
  EXPECT_EQ(main.GetLayerNameByClipName("wave"), "wave");
  EXPECT_EQ(main.GetLayerNameByClipName("hat_run"), std::nullopt);
  EXPECT_EQ(main.GetDefaultAnimationLayerName(), "idle");
  // Init again starts from empty maps.
  main.Init();
  EXPECT_EQ(main.animNameDic.size(), 3u);
  // Without sync data: empty maps, every Play warns and fails.
  auto& plain = Engine::GameObject::Create("Plain");
  plain.AddComponent<Engine::Animator>();
  auto& lone = plain.AddComponent<MainAnimationPlayableController>();
  lone.Init();
  EXPECT_FALSE(lone.GetDefaultAnimationLayerName());
  EXPECT_FALSE(lone.Play("idle"));
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "播放动画失败, 找不到动画层:idle"), 1u);
}

TEST_F(ClipSwitchingTest, PlaySwitchesEveryAnimatorInOneFrameFromTheStart) {
  auto& hero = Hero();
  auto& main = Player(hero);
  EXPECT_EQ(main.getCurrentRunClip(), nullptr);
  EXPECT_TRUE(main.animationClipsArray().empty());  // before a graph
  main.CreatePlayableGraph();
  // The first clip of each map is loaded but silent; the graph holds the animators still.
  EXPECT_EQ(main.getCurrentRunClip()->name(), "idle");
  ASSERT_EQ(main.animationClipsArray().size(), 1u);
  Frames(5);
  EXPECT_EQ(X(hero), 0);
  EXPECT_EQ(Joined(), "");
  EXPECT_TRUE(main.Play("run"));
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(X(hero), 100);
  EXPECT_FLOAT_EQ(X(Part(hero, "HatVariant")), 1);
  EXPECT_FLOAT_EQ(X(Part(hero, "Body/ShoeVariant")), 1);
  EXPECT_EQ(Joined(), "Hero:run@0 HatVariant:hat_run@0");
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(X(hero), 102.5f);
  EXPECT_FLOAT_EQ(X(Part(hero, "HatVariant")), 1.25f);
  // The layer that plays restarts from the beginning.
  EXPECT_TRUE(main.Play("run"));
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(X(hero), 100);
  EXPECT_EQ(main.getCurrentRunClip()->name(), "run");
  // Two requests in one frame: only the second.
  main.Play("idle");
  main.Play("run");
  Frames(2, 0.25);
  EXPECT_FLOAT_EQ(X(hero), 102.5f);
  // A request for a clip that does not load cancels the one before it; the clip that played goes on.
  main.Play("idle");
  EXPECT_TRUE(main.Play("wave"));
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "加载AnimationClip失败, wave"), 1u);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "播放动画失败, 找不到动画层:wave"), 2u);  // both sub-controllers
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(X(hero), 105);
  EXPECT_EQ(main.getCurrentRunClip(), nullptr);
  EXPECT_FALSE(main.Play("nothing"));
  // Every loaded clip stays, in load order.
  main.Play("idle");
  Frames(1);
  std::string names;
  for (auto& c : main.animationClipsArray()) names += c->name() + " ";
  EXPECT_EQ(names, "idle run ");
}

TEST_F(ClipSwitchingTest, ClipsAreKeyedByTheNameTheyWereAskedBy) {
  auto& hero = Hero();
  auto& main = Player(hero);
  main.animKeyDic->set("renamed", "c/renamed.anim");  // its own name is "other_name"
  main.CreatePlayableGraph();
  main.PlayClipAnimation("renamed");
  Frames(1);
  main.PlayClipAnimation("renamed");
  Frames(1);
  auto& behaviour = *main.playAnimationPlayable;
  EXPECT_EQ(behaviour.clipDic().size(), 2u);  // loaded once
  EXPECT_TRUE(behaviour.clipIndexDic().contains("renamed"));
  EXPECT_EQ(main.getCurrentRunClip()->name(), "other_name");
  // The clip playable at position i is the one on mixer input i.
  for (std::size_t i = 0; i < behaviour.clipPlayableDic().size(); ++i)
    EXPECT_EQ(behaviour.mixer().GetInput(static_cast<int>(i)).IsValid(), static_cast<int>(i) == behaviour._lastClipIndex);
  main.PlayClipAnimation("unknown");
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "动画数据找不到:unknown"), 1u);
}

TEST_F(ClipSwitchingTest, SyncStatesPastTheSubControllersOrClipsAreSkippedWarned) {
  auto dir = MakeModule("Sync", {{"s.bundle/s/Odd.sync",
                                  R"({"animLayers":[{"layerName":"a","animStates":[{"curClipStatesIndex":5},)"
                                  R"({"curClipStatesIndex":0},{"curClipStatesIndex":0},{"curClipStatesIndex":0}]}],)"
                                  R"("clipStates":[{"clipInfos":[{"clipName":"x","clipPath":"c/idle.anim"}]},)"
                                  R"({"clipInfos":[{"clipName":"y","clipPath":"c/hat_idle.anim"}]},)"
                                  R"({"clipInfos":[{"clipName":"z","clipPath":"c/shoe_idle.anim"}]},)"
                                  R"({"clipInfos":[{"clipName":"w","clipPath":"c/idle.anim"}]}]})"}});
  ASSERT_TRUE(LoadModule(dir, "Sync"));
  auto& hero = Hero();
  auto& main = Player(hero);
  main.animData = std::dynamic_pointer_cast<AnimationPreview::AnimationSyncDataAsset>(
      Modules::Addressable::AddressablesManager::LoadAsset("s/Odd.sync", Engine::Assets::AssetKind::AnimationSyncData));
  ASSERT_TRUE(main.animData);
  main.InitAnimKeyDic();
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "names clip 5 of 1; skipped"), 1u);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "state 3 has no sub-controller on 'Hero'; skipped"), 1u);
  EXPECT_TRUE(main.animNameDic.empty());
  EXPECT_EQ(Keys(main.subPlayableControllers[0]->animNameDic), "a=y ");
  EXPECT_EQ(Keys(main.subPlayableControllers[1]->animNameDic), "a=z ");
  // Past the clip states: skipped the same way.
  main.animData->clipStates.resize(2);
  ClearLog();
  main.InitAnimKeyDic();
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "state 2 has no clip states; skipped"), 1u);
}

TEST_F(ClipSwitchingTest, DestroyingTheCharactersPlayerTakesItsSubPlayersAndGraphs) {
  auto& hero = Hero();
  auto& main = Player(hero);
  main.CreatePlayableGraph();
  Engine::PlayableGraph graph = main.graph, sub = main.subPlayableControllers[0]->graph;
  Engine::Handle<AnimationPlayableController> hat(main.subPlayableControllers[0].Get());
  Engine::Object::DestroyImmediate(&main);
  EXPECT_FALSE(graph.IsValid());
  EXPECT_FALSE(sub.IsValid());
  EXPECT_TRUE(hat.IsNull());
  // The animator's controller drives the character again.
  Frames(2, 0.25);
  EXPECT_FLOAT_EQ(X(hero), 2.5f);
}

TEST_F(ClipSwitchingTest, APreviewPlaysNoneOfItsClipsUntilAsked) {
  auto& go = Engine::GameObject::Create("Preview");
  auto& animator = go.AddComponent<Engine::Animator>();
  go.AddComponent<EventLog>();
  using Modules::Addressable::AddressablesManager;
  std::vector<AnimationPreview::ClipPtr> clips;
  for (const char* a : {"c/idle.anim", "c/run.anim", "c/fall.anim"})
    clips.push_back(std::dynamic_pointer_cast<Engine::AnimationClip>(
        AddressablesManager::LoadAsset(a, Engine::Assets::AssetKind::AnimationClip)));
  using U = AnimationPreview::AnimationPreviewPlayableUtil;
  auto graph = U::CreateGraph();
  auto preview = U::CreatePlayAnimationPlayable(graph, clips);
  U::CreatePlayableOutput(graph, preview, &animator);
  U::PlayGraph(graph);
  EXPECT_EQ(preview->GetMixPlayable().GetInputCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(preview->GetMixPlayable().GetInput(i).IsValid());  // wired up front
  go.transform()->SetLocalPosition({-1, 0, 0});
  Frames(3);
  EXPECT_EQ(X(go), -1);
  U::PlayAnimation(preview, "run");
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(X(go), 100);
  U::PlayAnimation(preview, "unknown");  // changes nothing
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(X(go), 102.5f);
  U::PlayAnimation(preview, "fall");
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(X(go), 0);
  EXPECT_FLOAT_EQ(preview->GetMixPlayable().GetInputWeight(1), 0);
  EXPECT_EQ(preview->GetClip("run"), clips[1]);
  EXPECT_EQ(preview->GetClip("walk"), nullptr);
}

}  // namespace
}  // namespace Lumeko::Testing
