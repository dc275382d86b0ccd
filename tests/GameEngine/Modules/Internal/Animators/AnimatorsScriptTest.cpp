// The animation kits as scripts reach them: exactly the registered members, and a script fixture that
// adds events, reads the listener and drives the clip player by its full name.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "GameEngine/Framework/Scripts/XLua/ScriptSurface/ScriptSurface.h"
#include "Platform/Lua/detail/BindingRegistry.h"
#include "Platform/Lua/LuaEnv.h"
#include "tests/GameEngine/Modules/Internal/Animators/AnimationKitFixture.h"
#include "tests/GameEngine/Modules/Internal/BoundMembers.h"

namespace Lumeko::Testing {
namespace {

// Gives each test its own Lua environment on top of the animation fixture, so globals set by one
// script don't reach the next test.
class AnimatorsScriptTest : public AnimationKitFixture {
 protected:
  void SetUp() override {
    AnimationKitFixture::SetUp();
    // Registration comes before the environment exists, so scripts find the CS types from their
    // first line. SetUp runs per test, so this call can repeat within one process.
    Framework::XLuas::RegisterScriptSurface();
    env = std::make_unique<Engine::Lua::LuaEnv>();
  }
  void TearDown() override {
    // Reverse of SetUp: the Lua state and the references it holds go before the base fixture is
    // torn down.
    env.reset();
    AnimationKitFixture::TearDown();
  }
  // Runs the script file as one chunk and takes the table it returns, through which tests call its
  // functions and read back its fields. LUMEKO_SOURCE_DIR must be set; a chunk returning nothing
  // makes at(0) throw.
  Engine::Lua::LuaTable Load() {
    std::ifstream in(std::string(std::getenv("LUMEKO_SOURCE_DIR")) + "/tests/fixtures/lua/kits/animators.lua");
    std::stringstream text;
    text << in.rdbuf();
    auto results = env->DoString(text.str(), "@animators.lua");
    return Engine::Lua::LuaTable::Take(std::move(results.at(0)));
  }
  std::unique_ptr<Engine::Lua::LuaEnv> env;
};

TEST_F(AnimatorsScriptTest, ScriptsSeeExactlyTheRegisteredMembers) {
  // Whole sets are compared, so binding one more member fails here just as losing one does.
  EXPECT_EQ(BoundMembers("Lumeko.Modules.Animators.AnimationEventListener"),
            (std::set<std::string>{"Once", "Action", "ClipNames", "clips", "StringAction", "Times"}));
  EXPECT_EQ(BoundMembers("Lumeko.Modules.Animators.AnimatorExtension"),
            (std::set<std::string>{"AddAnimationEvent", "hasEventInClipNameAndTime"}));
  // These types are checked for presence only, not for their members.
  for (const char* t : {"Engine.AnimationClip", "Engine.AnimationCurve", "Engine.Keyframe", "Engine.AnimatorStateInfo"})
    EXPECT_TRUE(Engine::Lua::BindingRegistry::Instance().FindByName(t)) << t;
}

// Keyframes and animator state information cross as values whose fields are the type registry's.
TEST_F(AnimatorsScriptTest, ValueTypesCarryTheirRegisteredFields) {
  EXPECT_EQ(BoundMembers("Engine.AnimatorStateInfo"),
            (std::set<std::string>{"shortNameHash", "fullPathHash", "normalizedTime", "length", "speed", "loop", "IsName"}));
  // The key is built with outTangent -1 and then set to 4, so reading 4 back shows that a field
  // write from Lua sticks.
  auto v = env->DoString(R"(
    local k = CS.Engine.Keyframe(0.5, 2, 0.25, -1)
    k.outTangent = 4
    local curve = CS.Engine.AnimationCurve()
    curve:AddKey(k)
    return k.time, k.value, k.inTangent, k.outTangent, curve:Evaluate(0.5)
  )");
  ASSERT_EQ(v.size(), 5u);
  EXPECT_FLOAT_EQ(v[0].As<float>(), 0.5f);
  EXPECT_FLOAT_EQ(v[1].As<float>(), 2);
  EXPECT_FLOAT_EQ(v[2].As<float>(), 0.25f);
  EXPECT_FLOAT_EQ(v[3].As<float>(), 4);
  EXPECT_FLOAT_EQ(v[4].As<float>(), 2);  // the one key, as the script set it
}

TEST_F(AnimatorsScriptTest, AScriptAddsEventsAndDrivesTheClipPlayer) {
  Hero(false);
  Hero(true, "Knight");
  auto t = Load();
  t.Get<Engine::Lua::LuaFunction>(std::string("start")).Call<void>();
  EXPECT_EQ(t.Get<std::string>(std::string("clipName")), "idle");
  EXPECT_FLOAT_EQ(t.Get<float>(std::string("clipLength")), 1);
  EXPECT_TRUE(t.Get<bool>(std::string("hasStep")));
  EXPECT_FALSE(t.Get<bool>(std::string("hasNone")));
  // The count is read on both sides of Once(): -1 is unlimited, and Once() leaves 1.
  EXPECT_EQ(t.Get<int>(std::string("times")), -1);
  EXPECT_EQ(t.Get<int>(std::string("timesAfterOnce")), 1);
  EXPECT_EQ(t.Get<int>(std::string("clips")), 3);
  // Stopping short of the clip's 1 s end means no wrap, so each event fires once per character.
  Frames(50);  // 0.83 s of idle: 0.25, 0.5 and 0.75 pass
  EXPECT_EQ(t.Get<int>(std::string("halves")), 1);
  auto texts = t.Get<Engine::Lua::LuaTable>(std::string("texts"));
  ASSERT_EQ(texts.Length(), 1u);
  // Lua arrays start at 1, so this is the first text.
  EXPECT_EQ(texts.Get<std::string>(1), R"({"animationName":"idle"})");
  // Both characters play the one idle clip asset, so both get its events.
  EXPECT_EQ(Joined(), "Hero:idle@0 Knight:idle@0 Hero:from script Knight:from script Hero:idle@0.5 Knight:idle@0.5");
  // The first frame shows the state at 0, so 50 frames advance it by 49 steps: 49/60, about 0.817.
  EXPECT_NEAR(t.Get<Engine::Lua::LuaFunction>(std::string("state")).Call<float>(), 50.0 / 60 - 1.0 / 60, 1e-4);
  t.Get<Engine::Lua::LuaFunction>(std::string("player")).Call<void>();
  EXPECT_TRUE(t.Get<bool>(std::string("played")));
  EXPECT_EQ(t.Get<std::string>(std::string("layer")), "run");
  // Read as a raw LuaValue so that nil itself can be tested instead of being converted.
  EXPECT_TRUE(t.Get<Engine::Lua::LuaValue>(std::string("noLayer")).IsNil());
  EXPECT_EQ(t.Get<std::string>(std::string("firstLayer")), "idle");
  EXPECT_TRUE(t.Get<bool>(std::string("missingRaises")));
}

}  // namespace
}  // namespace Lumeko::Testing
