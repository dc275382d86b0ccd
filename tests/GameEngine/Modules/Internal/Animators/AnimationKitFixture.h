// The animation kits over real catalogs on the manual clock: clip, controller and sync documents of a
// character with "Variant" parts, read by the kits' readers, and the character built as a scene
// document builds it.
#pragma once

#include <string>
#include <vector>

#include "GameEngine/Modules/Internal/AnimationPlayable/MainAnimationPlayableController.h"
#include "GameEngine/Modules/Internal/Animators/AnimatorAssets.h"
#include "GameEngine/Modules/Internal/Animators/AnimatorExtension.h"
#include "Platform/Animation/Playables.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Reflection/Reflect.h"
#include "tests/GameEngine/Modules/Internal/Addressable/Runtime/AssetFixture.h"

namespace Lumeko::Testing {

// Records the calls clip events make on it.
class EventLog : public Engine::ScriptBehaviour {
 public:
  // One list for every EventLog in the process, created on first use. It keeps calls across
  // characters in the order they came, and it outlives a test, which is why the fixture clears it
  // at both ends.
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
  // Puts the object's name before the event's text, so a "run@0" event on "Hero" is recorded as
  // "Hero:run@0".
  void Step(const std::string& s) { Calls().push_back(gameObject()->name() + ":" + s); }
};
LUMEKO_REFLECTABLE(EventLog);
inline LUMEKO_REFLECT(EventLog) {
  r.Name("Lumeko.Testing.EventLog").Base<Engine::ScriptBehaviour>();
  // Clip events name their function as text, so this string has to match the "function" value that
  // ClipDoc writes.
  r.Method("Step", &EventLog::Step);
}

class AnimationKitFixture : public AssetFixture {
 protected:
  // A one-second clip on x with "Step" events at 0 (text "<name>@0") and 0.5; loop or once.
  static std::string ClipDoc(const std::string& name, bool loop, float x0, float x1, const std::string& extraEvents = {}) {
    // The name goes in unescaped, and extraEvents is placed straight after the second event, so it
    // must be empty or begin with a comma. The curve runs from x0 to x1 over the second: with 100
    // and 110, x is 102.5 at 0.25.
    return R"({"name":")" + name + R"(","length":1,"wrap":")" + (loop ? "loop" : "once") +
           R"(","events":[{"time":0,"function":"Step","text":")" + name + R"(@0"},{"time":0.5,"function":"Step","text":")" +
           name + R"(@0.5"})" + extraEvents + R"(],"curves":[{"path":"","property":"localPosition.x","keys":[{"time":0,"value":)" +
           std::to_string(x0) + R"(},{"time":1,"value":)" + std::to_string(x1) + "}]}]}";
  }

  void SetUp() override {
    AssetFixture::SetUp();
    Engine::Reflection::TypeOf<EventLog>();
    // The list is static, so calls left by an earlier test are dropped before this one starts.
    EventLog::Calls().clear();
    Modules::Animators::RegisterAnimatorAssets();
    // Hero builds into the active scene, so one has to exist before a test calls it.
    Engine::SceneManagement::SceneManager::CreateScene("Entry");
    Modules::Addressable::AddressablesManager::Initialize();
    // A state's position in its layer picks the entry of "clipStates", and its index picks the
    // clip inside that entry. Position 0 is the main player, 1 and 2 are its sub-players: in
    // "run", position 1 with index 1 gives "hat_run". The layer "wave" has one state, so only the
    // main player knows it.
    const std::string sync =
        R"({"animLayers":[)"
        R"({"layerName":"idle","animStates":[{"curClipStatesIndex":0},{"curClipStatesIndex":0},{"curClipStatesIndex":0}]},)"
        R"({"layerName":"run","animStates":[{"curClipStatesIndex":1},{"curClipStatesIndex":1},{"curClipStatesIndex":1}]},)"
        R"({"layerName":"wave","animStates":[{"curClipStatesIndex":2}]}],)"
        R"("clipStates":[)"
        R"({"clipInfos":[{"clipName":"idle","clipPath":"c/idle.anim"},{"clipName":"run","clipPath":"c/run.anim"},)"
        R"({"clipName":"wave","clipPath":"c/missing.anim"}]},)"
        R"({"clipInfos":[{"clipName":"hat_idle","clipPath":"c/hat_idle.anim"},{"clipName":"hat_run","clipPath":"c/hat_run.anim"}]},)"
        R"({"clipInfos":[{"clipName":"shoe_idle","clipPath":"c/shoe_idle.anim"},{"clipName":"shoe_run","clipPath":"c/shoe_run.anim"}]}]})";
    // "c/missing.anim", which the sync data names for "wave", has no file here, so that load
    // fails. "renamed.anim" holds a clip called "other_name", and the idle clip has an extra
    // "Authored" event, a method EventLog does not offer.
    std::map<std::string, std::string> files = {
        {"anim.bundle/c/idle.anim", ClipDoc("idle", true, 0, 10, R"(,{"time":0.25,"function":"Authored"})")},
        {"anim.bundle/c/run.anim", ClipDoc("run", true, 100, 110)},
        {"anim.bundle/c/fall.anim", ClipDoc("fall", false, 0, 10)},
        {"anim.bundle/c/hat_idle.anim", ClipDoc("hat_idle", true, 0, 1)},
        {"anim.bundle/c/hat_run.anim", ClipDoc("hat_run", true, 1, 2)},
        {"anim.bundle/c/shoe_idle.anim", ClipDoc("shoe_idle", true, 0, 1)},
        {"anim.bundle/c/shoe_run.anim", ClipDoc("shoe_run", true, 1, 2)},
        {"anim.bundle/c/renamed.anim", ClipDoc("other_name", true, 0, 1)},
        {"anim.bundle/c/Hero.controller",
         R"({"layers":[{"name":"Base Layer","states":[{"name":"idle","clip":"c/idle.anim"},)"
         R"({"name":"fall","clip":"c/fall.anim"},{"name":"run","clip":"c/run.anim","speed":2}]}]})"},
        {"anim.bundle/c/Hero.sync", sync},
    };
    // A failed assertion in SetUp keeps the test body from running, so no test works on a
    // half-loaded module.
    ASSERT_TRUE(LoadModule(MakeModule("Anim", files), "Anim"));
  }
  void TearDown() override {
    // Graphs are destroyed first, ahead of the base fixture's own tear-down.
    Engine::DestroyAllPlayableGraphs();
    // This container is static as well and would carry its entries into the next test.
    Modules::Animators::AnimationEventListener::clips.clear();
    EventLog::Calls().clear();
    AssetFixture::TearDown();
  }

  // The character: an animator with the controller, the sync data and the clip player, an "HatVariant"
  // child, a "ShoeVariant" two levels down, and an inactive "CapeVariant".
  Engine::GameObject& Hero(bool withPlayer = true, const std::string& name = "Hero") {
    using Engine::Assets::SceneNode;
    SceneNode hero;
    hero.name = name;
    hero.components = {{"Engine.Animator", R"({"controller":"c/Hero.controller"})"},
                       {"Lumeko.AnimationPreview.AnimationSyncData", R"({"data":"c/Hero.sync"})"}};
    // Without the player, the character has only its animator and the controller's states to move
    // it.
    if (withPlayer) hero.components.push_back({"Lumeko.Modules.AnimationPlayable.MainAnimationPlayableController", "{}"});
    SceneNode hat;
    hat.name = "HatVariant";
    hat.components = {{"Engine.Animator", "{}"}};
    SceneNode body;
    body.name = "Body";
    SceneNode shoe;
    shoe.name = "ShoeVariant";
    shoe.components = {{"Engine.Animator", "{}"}};
    // Children are copied in, so "shoe" has to be complete before this, and "body" before it is
    // handed to the hero.
    body.children.push_back(shoe);
    SceneNode cape;
    cape.name = "CapeVariant";
    // Being inactive, this part is passed over when the player collects its "Variant" animators,
    // although it has an animator too.
    cape.active = false;
    cape.components = {{"Engine.Animator", "{}"}};
    hero.children = {hat, body, cape};
    auto& go = Engine::Assets::SceneDocument::Build(hero, nullptr, Engine::SceneManagement::SceneManager::GetActiveScene());
    // Only the hero and the hat record events. The shoe plays clips with the same kind of events,
    // but has no EventLog, so its steps do not show up in Joined.
    go.AddComponent<EventLog>();
    go.transform()->Find("HatVariant")->gameObject()->AddComponent<EventLog>();
    return go;
  }
  // Dereferences the lookup directly, so the object must have an Animator.
  static Engine::Animator& AnimatorOf(Engine::GameObject& go) { return *go.GetComponent<Engine::Animator>(); }
  // The local x is the one property the curves of ClipDoc write, so it tells which clip plays and
  // how far it has got.
  static float X(Engine::GameObject& go) { return go.transform()->localPosition().x; }
  // Joins the calls in the order they came, with single spaces and none at the ends; an empty
  // string means no event was recorded.
  static std::string Joined() {
    std::string s;
    for (auto& c : EventLog::Calls()) s += (s.empty() ? "" : " ") + c;
    return s;
  }
};

}  // namespace Lumeko::Testing
