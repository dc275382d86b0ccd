// The kits' documents: clips, controllers, mixers and sync data with wrong fields are refused with the
// reason, and a load of one through the catalog gives null with the load's error and the kit's warning.
#include <gtest/gtest.h>

#include "GameEngine/Modules/Internal/AnimationPlayable/com.lumeko.2d.animationpreview/Runtime/AnimationSyncDataAsset.h"
#include "GameEngine/Modules/Internal/Animators/AnimationReaders.h"
#include "GameEngine/Modules/Internal/Audio/AudioAssets.h"
#include "GameEngine/Modules/Internal/Audio/AudioMixerReader.h"
#include "Platform/Assets/AssetFormatError.h"
#include "tests/GameEngine/Modules/Internal/Animators/AnimationKitFixture.h"

namespace Lumeko::Testing {
namespace {

using Engine::Assets::AssetFormatError;

// Adds nothing to the kit fixture and gives these tests their own suite name; the fixture's set-up
// has already registered the animator readers and created a scene.
class AnimationDocumentsTest : public AnimationKitFixture {};

TEST_F(AnimationDocumentsTest, ClipDocumentsAreReadOrRefusedWithTheReason) {
  // The document leaves out "name" and "length" so that both fallbacks are used. Its times are 0.5
  // for the event, 0.75 for the curve key and 0.25 for the sprite key, so the length becomes 0.75,
  // the largest of the three.
  auto clip = Modules::Animators::ReadAnimationClip(
      "file", R"({"wrap":"loop","events":[{"time":0.5,"function":"F","text":"t","number":2}],)"
              R"("curves":[{"path":"A/B","property":"localEulerAngles.z","keys":[{"time":0.75,"value":90}]}],)"
              R"("sprites":[{"keys":[{"time":0.25,"sprite":"s.png"}]}]})");
  EXPECT_EQ(clip->name(), "file");  // no "name": the asset's
  EXPECT_TRUE(clip->isLooping());
  EXPECT_FLOAT_EQ(clip->length(), 0.75f);  // no "length": the last time
  ASSERT_EQ(clip->events().size(), 1u);
  // An event's "text" ends up in the string parameter and its "number" in the float parameter.
  EXPECT_EQ(clip->events()[0].stringParameter, "t");
  EXPECT_EQ(clip->events()[0].floatParameter, 2);
  EXPECT_EQ(clip->curves()[0].path, "A/B");
  EXPECT_EQ(clip->spriteCurves()[0].keys[0].address, "s.png");
  // One refused document per row: "why" labels a failure in the test output, "says" is a piece of
  // the message the reader must give.
  struct Case {
    const char* why;
    const char* text;
    const char* says;
  } cases[] = {
      {"not JSON", "{", "not JSON"},
      {"not an object", "[1]", "is not a JSON object"},
      {"a wrap of another kind", R"({"wrap":"pingpong"})", "not \"loop\" or \"once\""},
      {"a length that is a text", R"({"length":"1"})", "\"length\" is not a number"},
      {"a negative length", R"({"length":-1})", "negative"},
      {"an event without function", R"({"events":[{"time":0}]})", "\"function\" is missing"},
      {"an event with an empty function", R"({"events":[{"time":0,"function":""}]})", "names no function"},
      {"an event past the length", R"({"length":1,"events":[{"time":2,"function":"F"}]})", "past the clip's length"},
      {"a negative time", R"({"events":[{"time":-1,"function":"F"}]})", "negative"},
      {"events that are no list", R"({"events":{}})", "is not a list"},
      {"an unknown property", R"({"curves":[{"property":"position.x","keys":[]}]})", "no curve property"},
      {"a key without value", R"({"curves":[{"property":"localScale.y","keys":[{"time":0}]}]})", "\"value\" is missing"},
      {"a key value that is a text", R"({"curves":[{"property":"color.a","keys":[{"time":0,"value":"x"}]}]})", "not a number"},
      {"a sprite key without sprite", R"({"sprites":[{"keys":[{"time":0}]}]})", "\"sprite\" is missing"},
      {"a number that is no number", R"({"events":[{"time":0,"function":"F","number":true}]})", "not a number"},
  };
  for (const Case& c : cases) {
    // Caught by hand instead of with EXPECT_THROW because the message is checked too. An exception
    // of another type is not caught here and fails the whole test, so the rows after it are not
    // run.
    try {
      Modules::Animators::ReadAnimationClip("bad", c.text);
      // Reached only when the reader returned, which means it took a document it should refuse.
      ADD_FAILURE() << c.why << ": accepted";
    } catch (const AssetFormatError& e) {
      // Looks for a fragment, so the words around it may change without breaking the test, but the
      // reason itself may not.
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.why << ": " << e.what();
    }
  }
}

TEST_F(AnimationDocumentsTest, ControllerSyncAndMixerDocumentsRefuseWrongFields) {
  using Reader = std::function<void(const char*)>;
  // The three readers return different things; wrapping them as functions of one text that drop
  // the result lets a single table hold rows for all of them.
  Reader controller = [](const char* t) { Modules::Animators::ReadAnimatorController("c", t); };
  Reader sync = [](const char* t) { AnimationPreview::AnimationSyncDataAsset::Read("s", t); };
  Reader mixer = [](const char* t) { Modules::Audio::ReadAudioMixer("m", t); };
  struct Case {
    const char* why;
    // Points at one of the wrappers above, which must outlive the table.
    Reader* read;
    const char* text;
    const char* says;
  } cases[] = {
      {"a controller without layers", &controller, "{}", "\"layers\" is missing"},
      {"a layer without states", &controller, R"({"layers":[{"name":"L","states":[]}]})", "has no states"},
      {"a state without clip", &controller, R"({"layers":[{"name":"L","states":[{"name":"s"}]}]})", "\"clip\" is missing"},
      {"two states of a name", &controller,
       R"({"layers":[{"name":"L","states":[{"name":"s","clip":"a"},{"name":"s","clip":"b"}]}]})", "two states"},
      {"a speed that is a text", &controller, R"({"layers":[{"name":"L","states":[{"name":"s","clip":"a","speed":"2"}]}]})",
       "not a number"},
      {"sync layers that are no list", &sync, R"({"animLayers":3})", "is not a list"},
      {"a sync layer without name", &sync, R"({"animLayers":[{"animStates":[]}]})", "\"layerName\" is missing"},
      {"a fractional clip index", &sync, R"({"animLayers":[{"layerName":"a","animStates":[{"curClipStatesIndex":1.5}]}]})",
       "not an integer"},
      {"a clip info without path", &sync, R"({"clipStates":[{"clipInfos":[{"clipName":"a"}]}]})", "\"clipPath\" is missing"},
      {"a mixer without groups", &mixer, "{}", "\"groups\" is missing"},
      {"a mixer group without name", &mixer, R"({"groups":[{"volume":0}]})", "\"name\" is missing"},
      {"a volume that is a text", &mixer, R"({"groups":[{"name":"M","volume":"-6"}]})", "not a number"},
      {"a second root", &mixer, R"({"groups":[{"name":"M"},{"name":"N"}]})", "no parent"},
      {"an exposed unknown group", &mixer, R"({"groups":[{"name":"M"}],"exposed":[{"name":"v","group":"X","property":"volume"}]})",
       "names no group"},
  };
  // The same check as for clips, with the reader taken from the row.
  for (const Case& c : cases) {
    try {
      (*c.read)(c.text);
      ADD_FAILURE() << c.why << ": accepted";
    } catch (const AssetFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.why << ": " << e.what();
    }
  }
}

TEST_F(AnimationDocumentsTest, ABrokenDocumentInACatalogLoadsAsNullWithTheKitsWarning) {
  // One broken document per kind: a number for "wrap", a text for "layers", a text that is no
  // JSON, and an empty group list. The module itself still loads, as the assertion below requires;
  // the errors appear when an asset is asked for.
  auto dir = MakeModule("Broken", {{"b.bundle/b/bad.anim", R"({"wrap":3})"},
                                   {"b.bundle/b/Bad.controller", R"({"layers":"no"})"},
                                   {"b.bundle/b/Bad.sync", "not json"},
                                   {"b.bundle/b/Bad.mixer", R"({"groups":[]})"}});
  ASSERT_TRUE(LoadModule(dir, "Broken"));
  // The fixture's set-up registers the animator assets but does not make this call, so it comes
  // here, ahead of the first mixer load.
  Modules::Audio::RegisterAudioAssets();
  using Engine::Assets::AssetKind;
  using Modules::Addressable::AddressablesManager;
  struct Case {
    const char* address;
    AssetKind kind;
  } cases[] = {{"b/bad.anim", AssetKind::AnimationClip},
               {"b/Bad.controller", AssetKind::AnimatorController},
               {"b/Bad.sync", AssetKind::AnimationSyncData},
               {"b/Bad.mixer", AssetKind::AudioMixer}};
  for (const Case& c : cases) {
    // Cleared for each row, so the error counted belongs to this address and not to an earlier
    // one.
    ClearLog();
    // A failed load is reported as a null result plus a logged error; an exception here would fail
    // the test.
    EXPECT_EQ(AddressablesManager::LoadAsset(c.address, c.kind), nullptr) << c.address;
    EXPECT_GE(CountLog(Engine::LogType::Error), 1u) << c.address;
  }
  // Through the kits: the Part's warnings, nothing thrown.
  Engine::Assets::SceneNode node;
  // A scene node filled in by hand, with the components that name the broken assets, goes through
  // the same builder a scene file would.
  node.name = "Broken";
  node.components = {{"Engine.Animator", R"({"controller":"b/Bad.controller"})"},
                     {"Lumeko.AnimationPreview.AnimationSyncData", R"({"data":"b/Bad.sync"})"},
                     {"Lumeko.Modules.Audio.AudioManager", R"({"_masterAudioMixer":"b/Bad.mixer"})"},
                     {"Lumeko.Modules.AnimationPlayable.MainAnimationPlayableController", "{}"}};
  // The loop above has already asked for these addresses; without this its log entries could mix
  // with the exact counts below.
  ClearLog();
  auto& go = Engine::Assets::SceneDocument::Build(node, nullptr, Engine::SceneManagement::SceneManager::GetActiveScene());
  // These warnings are there as soon as the build returns, before the player's Init. Each names
  // the address that gave nothing.
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "no animator controller at 'b/Bad.controller'"), 1u);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "no sync data at 'b/Bad.sync'"), 1u);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "no audio mixer at 'b/Bad.mixer'"), 1u);
  auto* main = go.GetComponent<Modules::AnimationPlayable::MainAnimationPlayableController>();
  // Init comes before the graph: it fills the maps the player looks clips up in. With no sync data
  // they stay empty, so Play("idle") finds no layer, warns and returns false.
  main->Init();
  main->CreatePlayableGraph();
  EXPECT_FALSE(main->Play("idle"));
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "播放动画失败, 找不到动画层:idle"), 1u);
  // Added after Init, because Init starts again from empty maps and would drop it. The entry gives
  // the name "bad" a path, so the lookup succeeds and the failure moves on to loading the clip.
  main->animKeyDic->set("bad", "b/bad.anim");
  // Calls the playable directly: Play on the player goes by layer name, and no layer leads to
  // "bad".
  main->playAnimationPlayable->PlayAnimation("bad");
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "加载AnimationClip失败, bad"), 1u);
  // Nothing is checked afterwards; the frames only have to pass without an exception while the
  // graph has no clip to play.
  Frames(3);
}

}  // namespace
}  // namespace Lumeko::Testing
