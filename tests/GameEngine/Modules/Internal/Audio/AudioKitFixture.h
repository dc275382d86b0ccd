// The audio kit over real catalogs on the manual clock: a module of tone clips made by sox, oggenc and
// lame (WAV, OGG, MP3), one voice per language under "Locale-" folders, a damaged file and a mixer
// document; the manager made as a scene document makes it.
#pragma once

#include <memory>
#include <string>

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Modules/Internal/Audio/AudioAssets.h"
#include "GameEngine/Modules/Internal/Audio/AudioManager.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Audio/AudioOutput.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/PlayerPrefs/PlayerPrefs.h"
#include "Platform/Tween/TweenEngine.h"
#include "tests/GameEngine/Modules/Internal/Addressable/Runtime/AssetFixture.h"
#include "tests/Support/Audio/AudioTools.h"

namespace Lumeko::Testing {

class AudioKitFixture : public AssetFixture {
 protected:
  using AudioManager = Modules::Audio::AudioManager;
  using AudioPlay = Modules::Audio::AudioPlay;

  static constexpr const char* kMixer =
      R"({"groups":[{"name":"Master","volume":0},{"name":"Music","parent":"Master","volume":0},)"
      R"({"name":"Sound","parent":"Master","volume":-6},{"name":"Voice","parent":"Master","volume":0}],)"
      R"("exposed":[{"name":"SoundVolume","group":"Sound","property":"volume"}]})";

  // Tone files are made once per process: sox and the encoders cost a few milliseconds each.
  static const std::map<std::string, std::string>& Files() {
    static const std::map<std::string, std::string> files = [] {
      static Tests::TempDir src{"lumeko-tones"};
      struct Tone {
        const char* path;
        double seconds, frequency;
      } tones[] = {{"quarter.wav", 0.25, 440}, {"quarter.ogg", 0.25, 330}, {"quarter.mp3", 0.25, 220},
                   {"long.wav", 2.0, 440},     {"en.wav", 0.5, 500},       {"zh.wav", 0.75, 600},
                   {"default.wav", 0.4, 300}};
      std::map<std::string, std::string> bytes;
      for (const Tone& t : tones) {
        MakeTone(src.Path() / t.path, t.seconds, t.frequency);
        bytes[t.path] = ReadBytes(src.Path() / t.path);
      }
      return std::map<std::string, std::string>{
          {"audio.bundle/a/quarter.wav", bytes["quarter.wav"]},
          {"audio.bundle/a/quarter.ogg", bytes["quarter.ogg"]},
          {"audio.bundle/a/quarter.mp3", bytes["quarter.mp3"]},
          {"audio.bundle/a/long.wav", bytes["long.wav"]},
          {"audio.bundle/a/default.wav", bytes["default.wav"]},
          {"audio.bundle/Locale-en/voice/hi.wav", bytes["en.wav"]},
          {"audio.bundle/Locale-zh-Hant/voice/hi.wav", bytes["zh.wav"]},
          {"audio.bundle/a/broken.wav", "RIFF\x10\x00\x00\x00WAVEjunk"},
          {"audio.bundle/a/Master.mixer", kMixer},
      };
    }();
    return files;
  }

  void SetUp() override {
    AssetFixture::SetUp();
    Engine::Audio::AudioOutput::UseManualClock();
    Engine::PlayerPrefs::ResetForTests();
    Engine::Tweening::TweenEngine::Clear();
    App::Info::Lang = "en";
    Modules::Audio::RegisterAudioAssets();
    Engine::SceneManagement::SceneManager::CreateScene("Entry");
    Modules::Addressable::AddressablesManager::Initialize();
    ASSERT_TRUE(LoadModule(MakeModule("Sounds", Files()), "Sounds"));
  }
  void TearDown() override {
    Engine::Tweening::TweenEngine::Clear();
    Engine::PlayerPrefs::ResetForTests();
    App::Info::Lang = "en";
    AssetFixture::TearDown();
  }

  // The manager as a scene document makes it: mixer and default clip named by address.
  AudioManager& Manager(bool withMixer = true) {
    Engine::Assets::SceneNode node;
    node.name = "Audio";
    node.components.push_back({"Lumeko.Modules.Audio.AudioManager",
                               withMixer ? R"({"_masterAudioMixer":"a/Master.mixer","defaultClip":"a/default.wav"})"
                                         : R"({"defaultClip":"a/default.wav"})"});
    auto& go = Engine::Assets::SceneDocument::Build(node, nullptr, Engine::SceneManagement::SceneManager::GetActiveScene());
    auto* m = go.GetComponent<AudioManager>();
    EXPECT_TRUE(m);
    Frames(1);  // Start hands the default clip over
    return *m;
  }
};

}  // namespace Lumeko::Testing
