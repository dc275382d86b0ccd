// The audio manager and its players over real catalogs and the manual clock: channel defaults, the three
// channels and their mixer groups, loop counting and its callbacks, the pool, localised voices, clip
// durations, and the mended faults (the reused music player, laps longer than the fixed window, players
// re-taken while all sounds stop).
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Time.h"
#include "tests/GameEngine/Modules/Internal/Audio/AudioKitFixture.h"

namespace Lumeko::Testing {
namespace {

using Modules::Addressable::AddressablesManager;
using Modules::Audio::AudioState;
using Modules::Audio::AudioType;

class AudioManagerTest : public AudioKitFixture {};

TEST_F(AudioManagerTest, ChannelDefaultsComeFromTheStore) {
  struct Case {
    const char* key;
    float stored;
    float AudioManager::*field;
    float expected;
  } cases[] = {
      {nullptr, 0, &AudioManager::SoundVolume, 1},
      {"SoundVolume", -0.5f, &AudioManager::SoundVolume, 1},  // negative: left at 1
      {"SoundVolume", 0.3f, &AudioManager::SoundVolume, 0.3f},
      {"VoiceVolume", 0, &AudioManager::VoiceVolume, 0},
      {"MusicPitch", 1.5f, &AudioManager::MusicPitch, 1.5f},
      {"SoundPitch", -2, &AudioManager::SoundPitch, -2},  // pitches are taken as stored
  };
  for (const Case& c : cases) {
    Engine::PlayerPrefs::ResetForTests();
    if (c.key) Engine::PlayerPrefs::SetFloat(c.key, c.stored);
    auto& m = Engine::GameObject::Create("M").AddComponent<AudioManager>();
    EXPECT_EQ(m.*c.field, c.expected) << (c.key ? c.key : "nothing stored");
    EXPECT_EQ(m.MusicVolume, 1);
    Engine::Object::DestroyImmediate(m.gameObject());
  }
  EXPECT_EQ(AudioManager::Instance(), nullptr);  // null once its manager is gone
  // Only the music setters write the store.
  auto& m = Manager();
  m.SetSoundVolume(0.2f);
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey("SoundVolume"));
  m.SetMusicVolume(0.4f);
  m.SetMusicPitch(1.25f);
  EXPECT_EQ(Engine::PlayerPrefs::GetFloat("MusicVolume"), 0.4f);
  EXPECT_EQ(Engine::PlayerPrefs::GetFloat("MusicPitch"), 1.25f);
  EXPECT_EQ(m.MusicVolume, 0.4f);
}

TEST_F(AudioManagerTest, TheChannelsPlayWavOggAndMp3ThroughTheirGroups) {
  auto& m = Manager();
  EXPECT_EQ(AudioManager::Instance(), &m);
  ASSERT_EQ(m.audioMixerGroups().size(), 4u);
  AudioPlay* music = m.PlayMusic("a/quarter.ogg");
  AudioPlay* sound = m.PlaySound("a/quarter.mp3");
  AudioPlay* voice = m.PlayVoice("voice/hi.wav");
  ASSERT_TRUE(music && sound && voice);
  EXPECT_EQ(music->gameObject()->name(), "2D_Music_quarter");
  EXPECT_EQ(sound->gameObject()->name(), "2D_Sound_quarter");
  EXPECT_EQ(voice->gameObject()->name(), "2D_Voice_hi");
  EXPECT_EQ(music->audioSource()->outputAudioMixerGroup()->name(), "Music");
  EXPECT_EQ(sound->audioSource()->outputAudioMixerGroup()->name(), "Sound");
  EXPECT_EQ(voice->audioSource()->outputAudioMixerGroup()->name(), "Voice");
  EXPECT_TRUE(music->audioSource()->loop());  // music loops for ever
  EXPECT_EQ(m.GetMusic(), music);
  EXPECT_EQ(m.audioSounds()->size(), 1u);
  EXPECT_EQ(m.audioVoices()->size(), 1u);
  Frames(6);
  EXPECT_NEAR(sound->audioSource()->time(), 0.1, 0.01);
  // Music by key keeps its asset for good; sounds follow the scene.
  EXPECT_EQ(AddressablesManager::assetHandles().at("a/quarter.ogg")->loadType(), Modules::Addressable::LoadType::Global);
  EXPECT_EQ(AddressablesManager::assetHandles().at("a/quarter.mp3")->loadType(), Modules::Addressable::LoadType::Follow);
  // Past the groups: ungrouped, warned.
  EXPECT_EQ(m.GetAudioMixerGroup(AudioType::None), nullptr);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "no mixer group for audio type 3"), 1u);
  m.SetAudioMixerValue("SoundVolume", -12);
  float v = 0;
  EXPECT_TRUE(m.masterAudioMixer()->GetFloat("SoundVolume", v));
  EXPECT_EQ(v, -12);
  m.SetAudioMixerValue("Nope", 1);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "exposes no parameter \"Nope\""), 1u);
}

TEST_F(AudioManagerTest, WithoutAMixerPlayersPlayUngroupedWarnedOnce) {
  auto& m = Manager(false);
  AudioPlay* a = m.PlaySound("a/quarter.wav");
  AudioPlay* b = m.PlaySound("a/quarter.wav");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->audioSource()->outputAudioMixerGroup(), nullptr);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "no mixer groups"), 1u);
}

TEST_F(AudioManagerTest, LoopsCountAgainstFinishAndTimeCallbacksAtAnyFrameRateAndPitch) {
  // A quarter-second clip; the time callback at 0.11 s of each lap (between frames: a frame landing on it
  // exactly would meet it twice, as lastTime <= time <= t holds for both of its frames).
  struct Case {
    int loop;
    double fps;
    float pitch;
    int finishes, times;
  } cases[] = {
      {1, 60, 1, 1, 1},  {1, 15, 1, 1, 1},  {1, 60, 2, 1, 1},  {1, 15, 2, 1, 1},
      {3, 60, 1, 1, 3},  {3, 15, 1, 1, 3},  {3, 60, 2, 1, 3},  {3, 15, 2, 1, 3},
      {0, 60, 1, 0, 0},  {0, 15, 2, 0, 0},  {-1, 60, 1, 0, 0}, {-1, 15, 2, 0, 0},
  };
  auto& m = Manager();
  for (const Case& c : cases) {
    int finishes = 0, times = 0;
    double finishedAt = -1;
    AudioPlay* p = m.PlaySound("a/quarter.wav", c.loop, -1, c.pitch);
    ASSERT_TRUE(p);
    p->SetFinishCallback([&] { ++finishes, finishedAt = Engine::Time::time(); });
    p->SetTimeCallback(0.11f, [&] { ++times; });
    double start = Engine::Time::time();
    Frames(static_cast<int>(3 * c.fps), 1.0 / c.fps);
    std::string what = "loop " + std::to_string(c.loop) + " at " + std::to_string(c.fps) + " fps, pitch " +
                       std::to_string(c.pitch);
    EXPECT_EQ(finishes, c.finishes) << what;
    EXPECT_EQ(times, c.times) << what;
    if (c.finishes) {
      double due = c.loop * 0.25 / c.pitch;
      EXPECT_GE(finishedAt - start, due - 1e-6) << what;
      EXPECT_LE(finishedAt - start, due + 1.0 / c.fps + 1e-6) << what;
      EXPECT_EQ(p->audioState, AudioState::Idle) << what;  // back in the pool
      EXPECT_FALSE(p->gameObject()->activeSelf()) << what;
    } else {
      EXPECT_TRUE(p->audioSource()->isPlaying()) << what;
      p->Stop();
    }
  }
  EXPECT_TRUE(m.audioSounds()->empty());
}

TEST_F(AudioManagerTest, ATimeCallbackAtZeroFiresInTheFirstLapOnly) {
  auto& m = Manager();
  int times = 0;
  AudioPlay* p = m.PlaySound("a/quarter.wav", 3);
  p->SetTimeCallback(0, [&] { ++times; });
  Frames(60);
  EXPECT_EQ(times, 1);
  // Once: the callback and its time are cleared after it fires.
  AudioPlay* q = m.PlaySound("a/quarter.wav", 3);
  q->SetTimeCallback(0.05f, [&] { ++times; }, true);
  Frames(10);
  EXPECT_EQ(times, 2);
  EXPECT_FALSE(q->callbackTime);
}

TEST_F(AudioManagerTest, PlayersAndTheirCommands) {
  auto& m = Manager();
  Engine::PlayerPrefs::SetFloat("VoiceVolume", 0.1f);
  m.VoiceVolume = 0.1f;
  m.SoundVolume = 0.7f;
  m.SoundPitch = 1.5f;
  AudioPlay* voice = m.PlayVoice("voice/hi.wav");
  EXPECT_FLOAT_EQ(voice->audioSource()->volume(), 0.7f);  // the sound channel's defaults
  EXPECT_FLOAT_EQ(voice->audioSource()->pitch(), 1.5f);
  AudioPlay* s = m.PlaySound("a/long.wav", -1, 0.5f, 1);
  m.SetSoundVolume(0.3f);
  EXPECT_FLOAT_EQ(s->audioSource()->volume(), 0.3f);
  EXPECT_FLOAT_EQ(m.SoundVolume, 0.7f);
  EXPECT_FLOAT_EQ(m.PlaySound("a/quarter.wav")->audioSource()->volume(), 0.7f);
  // Playing the clip that plays changes nothing, not even the volume.
  Frames(6);
  float t = s->audioSource()->time();
  s->Play(s->audioClip, -1, 0.9f, 1);
  EXPECT_FLOAT_EQ(s->audioSource()->volume(), 0.3f);
  EXPECT_FLOAT_EQ(s->audioSource()->time(), t);
  // Pause and resume act in the right state only.
  s->Resume();
  EXPECT_EQ(s->audioState, AudioState::IsPlaying);
  s->Pause();
  EXPECT_EQ(s->audioState, AudioState::Pause);
  EXPECT_FALSE(s->isStartUpdate);
  s->Pause();
  EXPECT_EQ(s->audioState, AudioState::Pause);
  s->Resume();
  EXPECT_EQ(s->audioState, AudioState::IsPlaying);
  EXPECT_FALSE(s->isStartUpdate);  // loop -1: no counting
  // StopLater finishes a counted player at its next lap.
  int finished = 0;
  AudioPlay* r = m.PlaySound("a/quarter.wav", 5);
  r->SetFinishCallback([&] { ++finished; });
  r->StopLater();
  Frames(20);
  EXPECT_EQ(finished, 1);
  // Stop on a pooled or stopped player does nothing.
  r->Stop();
  r->Stop();
  EXPECT_EQ(finished, 1);
  // SetLoop: loop <= 0 stops counting and keeps the count wanted.
  AudioPlay* q = m.PlaySound("a/quarter.wav", 2);
  q->SetLoop(0);
  EXPECT_FALSE(q->isStartUpdate);
  EXPECT_EQ(q->loopTimes, 2);
  EXPECT_TRUE(q->audioSource()->loop());
  q->SetLoop(1);
  EXPECT_TRUE(q->isStartUpdate);
  EXPECT_FALSE(q->audioSource()->loop());
}

TEST_F(AudioManagerTest, MissingClipsAreWarnedAndGiveNoPlayer) {
  auto& m = Manager();
  std::size_t pooled = m.audioPlayManager()->_sleepPool.size();
  EXPECT_EQ(m.PlaySound("a/none.wav"), nullptr);
  EXPECT_EQ(m.PlayMusic("a/none.wav"), nullptr);
  EXPECT_EQ(m.PlaySoundOnly("a/none.wav"), nullptr);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "播放音频资源失败, 找不到key值:a/none.wav"), 3u);
  EXPECT_TRUE(m.onlyList().empty());  // the key stays free
  EXPECT_EQ(m.PlaySound(AudioManager::ClipPtr()), nullptr);
  EXPECT_EQ(m.PlayVoice(AudioManager::ClipPtr()), nullptr);
  EXPECT_EQ(m.PlayMusic(AudioManager::ClipPtr()), nullptr);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "[AudioManager/PlayMusic()] audioClip==null !"), 1u);
  EXPECT_EQ(m.audioPlayManager()->_sleepPool.size(), pooled);
  // A damaged file: the load's error, then the manager's warning; nothing plays.
  ClearLog();
  EXPECT_EQ(m.PlaySound("a/broken.wav"), nullptr);
  EXPECT_GE(CountLog(Engine::LogType::Error), 1u);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "找不到key值:a/broken.wav"), 1u);
  // Stopping music that never played does nothing; its setters only set the default and the store.
  m.StopMusic();
  m.PauseMusic();
  m.SetMusicVolume(0.5f);
  EXPECT_EQ(m.GetMusic(), nullptr);
}

TEST_F(AudioManagerTest, PlaySoundOnlyHoldsItsKeyUntilTheSoundEndsOrStops) {
  auto& m = Manager();
  AudioPlay* first = m.PlaySoundOnly("a/quarter.wav");
  ASSERT_TRUE(first);
  EXPECT_EQ(m.PlaySoundOnly("a/quarter.wav"), nullptr);
  Frames(20);  // it ended
  EXPECT_TRUE(m.onlyList().empty());
  AudioPlay* again = m.PlaySoundOnly("a/quarter.wav");
  ASSERT_TRUE(again);
  again->Stop();
  EXPECT_TRUE(m.onlyList().empty());
  EXPECT_TRUE(m.PlaySoundOnly("a/quarter.wav"));
}

TEST_F(AudioManagerTest, StopAllSoundsFiresStopCallbacksAsFlaggedAndEveryOnlyCallbackOnce) {
  auto& m = Manager();
  int finishes = 0, onlies = 0;
  for (int i = 0; i < 4; ++i) {
    AudioPlay* p = m.PlaySound("a/long.wav", 1);
    p->SetFinishCallback([&] { ++finishes; }, /*isStopCallback=*/i % 2 == 0);
    p->SetOnlyCallback([&] { ++onlies; });
  }
  m.StopAllSounds();
  EXPECT_EQ(finishes, 2);
  EXPECT_EQ(onlies, 4);
  EXPECT_TRUE(m.audioSounds()->empty());
  Frames(200);
  EXPECT_EQ(finishes, 2);
  EXPECT_EQ(onlies, 4);
}

TEST_F(AudioManagerTest, APlayerATakesCallbackRetakesWhileAllSoundsStopKeepsItsNewEntry) {
  auto& m = Manager();
  // Take the whole pool, so the first player stopped is the next one handed out.
  std::vector<AudioPlay*> players;
  for (int i = 0; i < 10; ++i) players.push_back(m.PlaySound("a/long.wav", 1));
  ASSERT_TRUE(m.audioPlayManager()->_sleepPool.empty());
  // The second player's stop callback finds the first one back in the pool.
  AudioPlay* retaken = nullptr;
  players[1]->SetFinishCallback([&] { retaken = m.PlaySound("a/long.wav", -1); }, true);
  m.StopAllSounds();
  ASSERT_EQ(retaken, players[0]);
  ASSERT_EQ(m.audioSounds()->size(), 1u);
  EXPECT_EQ(m.audioSounds()->front().Get(), retaken);
  EXPECT_TRUE(retaken->audioSource()->isPlaying());
  m.SetSoundVolume(0.25f);  // still reached through the list
  EXPECT_FLOAT_EQ(retaken->audioSource()->volume(), 0.25f);
  m.StopAllSounds();
  EXPECT_FALSE(retaken->audioSource()->isPlaying());
}

TEST_F(AudioManagerTest, MusicCommandsLeaveAPlayerThePoolHandedToASound) {
  auto& m = Manager();
  for (int i = 0; i < 9; ++i) m.PlaySound("a/long.wav", -1);
  AudioPlay* music = m.PlayMusic("a/quarter.ogg");
  m.StopMusic();
  EXPECT_EQ(m.GetMusic(), music);  // still set, now pooled
  EXPECT_EQ(music->audioState, AudioState::Idle);
  AudioPlay* sound = m.PlaySound("a/long.wav", -1, 0.6f);
  ASSERT_EQ(sound, music);  // the pool's only player
  m.StopMusic();
  m.PauseMusic();
  m.SetMusicVolume(0.1f);
  m.SetMusicPitch(2);
  EXPECT_TRUE(sound->audioSource()->isPlaying());
  EXPECT_FLOAT_EQ(sound->audioSource()->volume(), 0.6f);
  EXPECT_FLOAT_EQ(sound->audioSource()->pitch(), 1);
  EXPECT_EQ(m.MusicVolume, 0.1f);  // defaults and store change as before
  EXPECT_EQ(Engine::PlayerPrefs::GetFloat("MusicPitch"), 2);
  AudioPlay* next = m.PlayMusic("a/quarter.wav");
  EXPECT_NE(next, sound);
  EXPECT_TRUE(sound->audioSource()->isPlaying());
  EXPECT_EQ(sound->audioType, AudioType::Sound);
  // The music of the moment still answers.
  m.SetMusicVolume(0.3f);
  EXPECT_FLOAT_EQ(next->audioSource()->volume(), 0.3f);
  m.PauseMusic();
  EXPECT_EQ(next->audioState, AudioState::Pause);
  m.ResumeMusic();
  EXPECT_EQ(next->audioState, AudioState::IsPlaying);
  m.StopMusic();
  EXPECT_EQ(next->audioState, AudioState::Idle);
}

TEST_F(AudioManagerTest, VoicesAreLookedUpByKeyAndLanguageLabel) {
  auto& m = Manager();
  EXPECT_FLOAT_EQ(m.PlayVoice("voice/hi.wav")->audioClip->length(), 0.5f);
  App::Info::Lang = "zht";  // its long form is "zh-Hant"
  EXPECT_FLOAT_EQ(m.PlayVoice("voice/hi.wav")->audioClip->length(), 0.75f);
  EXPECT_FLOAT_EQ(m.GetAudioClip("voice/hi.wav", true, "en")->length(), 0.5f);
  App::Info::Lang = "fr";
  AudioPlay* fallback = m.PlayVoice("voice/hi.wav");
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->audioClip, m.defaultClip);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "Could not find the audio name Locale-fr voice/hi.wav"), 1u);
  // Releasing a localised clip releases its joined load too.
  ASSERT_TRUE(AddressablesManager::assetHandles().count("voice/hi.wav,Locale-en"));
  m.audioClipManager().ReleaseAudioClip("voice/hi.wav", true, "en");
  EXPECT_FALSE(AddressablesManager::assetHandles().count("voice/hi.wav,Locale-en"));
  m.audioClipManager().ReleaseAudioClip("a/quarter.wav");
  EXPECT_FALSE(AddressablesManager::assetHandles().count("a/quarter.wav"));
}

TEST_F(AudioManagerTest, DurationsAreCachedByKeyAlone) {
  auto& m = Manager();
  App::Info::Lang = "zht";
  EXPECT_FLOAT_EQ(m.GetAudioDuration("voice/hi.wav", true), 0.75f);
  EXPECT_FLOAT_EQ(m.GetAudioDuration("voice/hi.wav", true, "en"), 0.75f);  // the first language holds
  EXPECT_FLOAT_EQ(m.GetAudioDuration("a/long.wav"), 2.0f);
  EXPECT_FLOAT_EQ(m.GetAudioDuration("a/default.wav"), 0);  // the default clip counts as none
  // No loadable clip: 0, and nothing cached.
  EXPECT_EQ(m.GetAudioDuration("a/none.wav"), 0);
  EXPECT_FALSE(m.audioClipManager().audioDurationCache.count("a/none.wav"));
  // A missing localised clip falls back to the default clip: 0.
  EXPECT_EQ(m.GetAudioDuration("voice/none.wav", true, "en"), 0);
  // Without a default clip, no clip counts as the default.
  m.defaultClip = nullptr;
  EXPECT_FLOAT_EQ(m.audioClipManager().GetAudioDuration("a/quarter.wav"), 0.25f);
}

TEST_F(AudioManagerTest, BeatTimersAndFades) {
  auto& m = Manager();
  AudioPlay* p = m.PlaySound("a/long.wav", -1);
  Frames(6);  // 0.1 s in
  int beats = 0;
  p->SetTempoCallback(120, 1, [&] { ++beats; });  // beats of 0.5 s: the next at 0.5
  Frames(23);
  EXPECT_EQ(beats, 0);
  Frames(2);
  EXPECT_EQ(beats, 1);
  p->SetTempoCallback(0, 1, [&] { ++beats; });
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "SetTempoCallback"), 1u);
  p->VolumeFadeTo(0.5f, 0);
  Frames(15);
  EXPECT_GT(p->audioSource()->volume(), 0);
  Frames(20);
  EXPECT_EQ(p->audioSource()->volume(), 0);
  p->VolumeFadeIn(1);
  p->StopVolumeFade();
  Frames(10);
  EXPECT_LT(p->audioSource()->volume(), 0.5f);
  // A stop kills a running beat timer.
  p->SetTempoCallback(60, 1, [&] { ++beats; });
  p->Stop();
  Frames(120);
  EXPECT_EQ(beats, 1);
}

TEST_F(AudioManagerTest, ThePoolHandsOutItsFirstAndGrowsWhenDry) {
  auto& m = Manager();
  auto* pool = m.audioPlayManager();
  ASSERT_EQ(pool->_sleepPool.size(), 10u);
  for (auto& h : pool->_sleepPool) {
    EXPECT_EQ(h->gameObject()->name(), "SleepObject");
    EXPECT_FALSE(h->gameObject()->activeSelf());
    EXPECT_EQ(h->gameObject()->transform()->parent(), m.transform());
  }
  AudioPlay* first = pool->_sleepPool.front().Get();
  EXPECT_EQ(m.PlaySound("a/long.wav"), first);
  for (int i = 0; i < 10; ++i) m.PlaySound("a/long.wav");
  EXPECT_EQ(m.transform()->childCount(), 11u);
  first->Stop();
  EXPECT_EQ(pool->_sleepPool.back().Get(), first);
  EXPECT_EQ(first->gameObject()->name(), "SleepObject");
  EXPECT_EQ(first->transform()->GetSiblingIndex(), 10);
}

}  // namespace
}  // namespace Lumeko::Testing
