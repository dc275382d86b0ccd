// The audio kit as scripts reach it: exactly the registered members, and a script fixture that plays,
// counts callbacks and stops everything.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "GameEngine/Framework/Scripts/XLua/ScriptSurface/ScriptSurface.h"
#include "Platform/Lua/LuaEnv.h"
#include "tests/GameEngine/Modules/Internal/Audio/AudioKitFixture.h"
#include "tests/GameEngine/Modules/Internal/BoundMembers.h"

namespace Lumeko::Testing {
namespace {

// Checks the audio kit from the Lua side, first by comparing bound member names with fixed sets,
// then by running a script and reading its effects from both the Lua table and the C++ manager.
// Setup goes from the audio fixture to the script surface to the Lua environment, so the types are
// registered by the time a script runs. Teardown goes the other way, and each test gets an
// environment of its own.
class AudioScriptTest : public AudioKitFixture {
 protected:
  void SetUp() override {
    AudioKitFixture::SetUp();
    Framework::XLuas::RegisterScriptSurface();
    env = std::make_unique<Engine::Lua::LuaEnv>();
  }
  void TearDown() override {
    // Lua has to go while the kit still stands. Left to the member's destructor, the environment
    // would outlive the base TearDown, and whatever its scripts still hold would be released after
    // the kit was torn down.
    env.reset();
    AudioKitFixture::TearDown();
  }
  std::unique_ptr<Engine::Lua::LuaEnv> env;
};

TEST_F(AudioScriptTest, ScriptsSeeExactlyTheRegisteredMembers) {
  struct Case {
    const char* type;
    std::set<std::string> members;
  } cases[] = {
      {"Lumeko.Modules.Audio.AudioManager",
       {"StopAllAudios", "PauseAllAudios", "ResumeAllAudios", "GetAudioClip", "GetAudioDuration", "GetMusic",
        "GetAudioMixerGroup", "PlayMusic", "StopMusic", "PauseMusic", "ResumeMusic", "SetMusicVolume", "SetMusicPitch",
        "PlaySound", "StopAllSounds", "PauseAllSounds", "ResumeAllSounds", "SetSoundVolume", "SetSoundPitch", "PlayVoice",
        "StopAllVoices", "PauseAllVoices", "ResumeAllVoices", "SetVoiceVolume", "SetVoicePitch", "SetAudioMixerValue",
        "PlaySoundOnly", "_masterAudioMixer", "defaultClip", "Instance", "MusicPitch", "MusicVolume", "SoundPitch",
        "SoundVolume", "VoicePitch", "VoiceVolume"}},
      {"Lumeko.Modules.Audio.AudioPlay",
       {"Initial", "SetTag", "Play", "Stop", "StopLater", "Pause", "Resume", "GetDuration", "SetLoop", "SetVolume",
        "SetPitch", "SetTime", "SetFinishCallback", "SetOnlyCallback", "SetTimeCallback", "SetTempoCallback",
        "VolumeFadeTo", "VolumeFadeOut", "VolumeFadeIn", "StopVolumeFade", "SetGroup", "audioClip", "audioSource",
        "audioState", "audioType"}},
  };
  // Set equality fails on an extra name as well as on a lost one, so binding a new member means
  // adding it here too. Methods, statics and properties are merged into one set, so this does not
  // show which kind a name is.
  for (const Case& c : cases) EXPECT_EQ(BoundMembers(c.type), c.members) << c.type;
}

TEST_F(AudioScriptTest, AScriptPlaysCountsItsCallbacksAndStopsEverything) {
  auto& m = Manager();
  // The path is built from LUMEKO_SOURCE_DIR, so the test needs that variable set to the source
  // root.
  std::ifstream in(std::string(std::getenv("LUMEKO_SOURCE_DIR")) + "/tests/fixtures/lua/kits/audio.lua");
  std::stringstream text;
  text << in.rdbuf();
  // The leading @ tells Lua that the chunk name is a file name, which is how it then appears in
  // error messages.
  auto results = env->DoString(text.str(), "@audio.lua");
  auto t = Engine::Lua::LuaTable::Take(std::move(results.at(0)));
  t.Get<Engine::Lua::LuaFunction>(std::string("start")).Call<void>();
  EXPECT_EQ(t.Get<std::string>(std::string("group")), "Sound");
  EXPECT_FLOAT_EQ(t.Get<float>(std::string("duration")), 2.0f);
  EXPECT_FLOAT_EQ(t.Get<float>(std::string("clipLength")), 0.25f);
  EXPECT_TRUE(t.Get<Engine::Lua::LuaValue>(std::string("missing")).IsNil());
  EXPECT_FLOAT_EQ(m.MusicVolume, 0.5f);
  EXPECT_FLOAT_EQ(m.SoundVolume, 0.8f);
  // The manager's music volume must also reach the playing source, not just the field checked
  // above.
  EXPECT_FLOAT_EQ(m.GetMusic()->audioSource()->volume(), 0.5f);
  // Two laps take 2 x 0.25 s = 0.5 s, so 40 frames are enough only if a frame advances at least
  // 12.5 ms. A shorter frame step needs a larger count.
  Frames(40);  // two laps of a quarter second
  // The counters are read from the table again after the frames, so the script has to write them
  // back there and not just keep them in locals.
  EXPECT_EQ(t.Get<int>(std::string("finished")), 1);
  EXPECT_EQ(t.Get<int>(std::string("timed")), 2);
  t.Get<Engine::Lua::LuaFunction>(std::string("stopAll")).Call<void>();
  // Stopping leaves the music object in place and idle, while the voices must be gone from their
  // list.
  EXPECT_EQ(m.GetMusic()->audioState, Modules::Audio::AudioState::Idle);
  EXPECT_TRUE(m.audioVoices()->empty());
}

}  // namespace
}  // namespace Lumeko::Testing
