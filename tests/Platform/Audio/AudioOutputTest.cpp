// The device clock through SDL's disk driver (SDL_DISKAUDIODELAY=0: the driver mixes as fast as it can),
// its output file measured by sox: a group at -6 dB halves the amplitude, pan moves the energy to one
// side, pitch 2 doubles the frequency, a pause is silence.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "Platform/Assets/AudioClip.h"
#include "Platform/Audio/AudioMixer.h"
#include "Platform/Audio/AudioOutput.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Core/GameObject.h"
#include "tests/Support/Audio/AudioTools.h"
#include "tests/Support/Frames/EngineFixture.h"
#include "tests/Support/Nginx/NginxServer.h"

namespace Lumeko::Testing {
namespace {

using Engine::Audio::AudioOutput;

class AudioOutputTest : public EngineFixture {
 protected:
  Tests::TempDir tmp{"lumeko-audio-out"};
  std::filesystem::path raw_ = tmp.Path() / "out.raw";

  void SetUp() override {
    EngineFixture::SetUp();
    ::setenv("SDL_DISKAUDIOFILE", raw_.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);
    AudioOutput::UseDevice("disk", 1024);
  }
  void TearDown() override {
    AudioOutput::Shutdown();
    AudioOutput::UseManualClock();
    EngineFixture::TearDown();
  }
  std::shared_ptr<Engine::Assets::AudioClip> Tone(const std::string& file, double frequency) {
    auto path = tmp.Path() / file;
    MakeTone(path, 1.0, frequency);
    return Engine::Assets::AudioClip::FromBytes(file, ReadBytes(path));
  }
  // Waits until the device has mixed `seconds` more of output; returns where that stretch began (s).
  double Mix(double seconds) {
    Frames(1);  // hands the commands over
    std::uint64_t start = AudioOutput::FramesMixed();
    auto until = start + static_cast<std::uint64_t>(seconds * 48000);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (AudioOutput::FramesMixed() < until && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(AudioOutput::FramesMixed(), until);
    return static_cast<double>(start) / 48000;
  }
  Engine::AudioSource& Source(std::shared_ptr<Engine::Assets::AudioClip> clip) {
    auto& src = Engine::GameObject::Create("Speaker").AddComponent<Engine::AudioSource>();
    src.SetClip(std::move(clip));
    src.SetLoop(true);
    return src;
  }
};

TEST_F(AudioOutputTest, TheDiskDriversOutputFollowsGroupsPanPitchAndPause) {
  auto tone = Tone("a440.wav", 440);
  auto mixer = Engine::Audio::AudioMixer::Create("Master", {{"Master", "", 0, 1}, {"Quiet", "Master", -6, 1}}, {});
  auto& src = Source(tone);
  std::uint64_t before = AudioOutput::FramesMixed();
  src.Play();
  ASSERT_TRUE(AudioOutput::DeviceOpen());
  // Each stretch skips its first 4096 frames (commands land within a buffer or two).
  auto stretch = [&](double seconds) { return Mix(seconds) - static_cast<double>(before) / 48000 + 4096.0 / 48000; };
  double full = stretch(0.5);
  src.SetOutputAudioMixerGroup(mixer->groups()[1]);
  double quiet = stretch(0.5);
  src.SetOutputAudioMixerGroup(nullptr);
  src.SetPanStereo(-1);
  double left = stretch(0.5);
  src.SetPanStereo(0);
  src.SetPitch(2);
  double fast = stretch(0.5);
  src.Pause();
  double paused = stretch(0.5);
  AudioOutput::Shutdown();

  const double len = 0.3;
  double fullMax = RawStat(raw_, full, len)["Maximum amplitude"];
  EXPECT_NEAR(fullMax, 0.8, 0.02);
  EXPECT_NEAR(RawStat(raw_, quiet, len)["Maximum amplitude"] / fullMax, 0.501, 0.02);
  EXPECT_NEAR(RawStat(raw_, left, len, 1)["RMS amplitude"], RawStat(raw_, full, len, 1)["RMS amplitude"], 0.02);
  EXPECT_LT(RawStat(raw_, left, len, 2)["RMS amplitude"], 0.001);
  double f1 = RawStat(raw_, full, len, 1)["Rough frequency"], f2 = RawStat(raw_, fast, len, 1)["Rough frequency"];
  EXPECT_NEAR(f1, 440, 15);
  EXPECT_NEAR(f2 / f1, 2.0, 0.07);
  EXPECT_EQ(RawStat(raw_, paused, len)["Maximum amplitude"], 0);
}

TEST_F(AudioOutputTest, AnOutputThatCannotOpenFallsBackToTheManualClock) {
  AudioOutput::UseDevice("no-such-driver", 1024);
  ::unsetenv("SDL_AUDIODRIVER");
  auto& src = Source(Tone("b.wav", 220));
  src.SetLoop(false);
  src.Play();
  EXPECT_FALSE(AudioOutput::DeviceOpen());
  EXPECT_EQ(CountLog(Engine::LogType::Error, "Audio output unavailable"), 1u);
  Frames(30);
  EXPECT_NEAR(src.time(), 0.5, 1e-3);  // positions still move
  src.Stop();
  src.Play();
  EXPECT_EQ(CountLog(Engine::LogType::Error, "Audio output unavailable"), 1u);  // once
}

}  // namespace
}  // namespace Lumeko::Testing
