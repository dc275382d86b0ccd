// Audio sources and mixers on the manual clock: what the main thread reads at once and after frames,
// and the mixed samples themselves (gains, pan, group tree, resampling).
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <vector>

#include "Platform/Assets/AssetFormatError.h"
#include "Platform/Audio/AudioMixer.h"
#include "Platform/Audio/AudioOutput.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Core/GameObject.h"
#include "tests/Platform/Audio/AudioClips.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace Lumeko::Testing {
namespace {

using Engine::AudioSource;
using Engine::Audio::AudioMixer;
using Engine::Audio::AudioOutput;

// Plays clips of known samples on the manual clock, where audio moves only as the test runs
// frames. Results are read in two ways: from the source's own properties, and from the mixed
// output that a post-mix hook appends to mixed_. To look at a steady state, a test changes a
// setting, runs one frame, clears the capture and runs another. The mixer tests also cover group
// lookup and the refusal of bad layouts.
class AudioSourceTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    AudioOutput::UseManualClock();
    // The hook gets interleaved stereo, two floats to a frame, hence 2 * frames values.
    AudioOutput::SetPostMix([this](const float* s, int frames) { mixed_.insert(mixed_.end(), s, s + 2 * frames); });
  }
  void TearDown() override {
    // The hook holds this, so it is taken out before the fixture goes away.
    AudioOutput::SetPostMix(nullptr);
    EngineFixture::TearDown();
  }
  AudioSource& Source(const std::shared_ptr<Engine::Assets::AudioClip>& clip) {
    auto& src = Engine::GameObject::Create("Speaker").AddComponent<AudioSource>();
    src.SetClip(clip);
    return src;
  }
  // Mixed frames from now on.
  void StartCapture() { mixed_.clear(); }
  // Frame n has its left sample at 2n and its right one at 2n + 1. at() throws when a test asks
  // for a frame that was not captured.
  float Left(std::size_t frame) const { return mixed_.at(2 * frame); }
  float Right(std::size_t frame) const { return mixed_.at(2 * frame + 1); }
  std::size_t CapturedFrames() const { return mixed_.size() / 2; }

  std::vector<float> mixed_;
};

// Expected time is frames / fps * pitch: 30 frames at 60 fps and pitch 2 give 1.0 s, 45 at pitch
// 0.5 give 0.375 s. No case goes past 1 s of the 4 s clip, so looping never wraps the position.
// The tolerance is two output frames.
TEST_F(AudioSourceTest, PositionsAdvanceByDeltaTimesPitch) {
  struct Case {
    double fps;
    float pitch;
    int frames;
  } cases[] = {{60, 1, 30}, {60, 2, 30}, {15, 1, 6}, {15, 2, 6}, {60, 0.5f, 45}};
  auto clip = ConstantClip("long", 4.0);
  for (const Case& c : cases) {
    auto& src = Source(clip);
    src.SetPitch(c.pitch);
    src.SetLoop(true);
    src.Play();
    EXPECT_TRUE(src.isPlaying());  // its own command reads at once, at 0
    EXPECT_EQ(src.time(), 0);
    Frames(c.frames, 1.0 / c.fps);
    EXPECT_NEAR(src.time(), c.frames / c.fps * c.pitch, 2.0 / 48000) << c.fps << " fps, pitch " << c.pitch;
    Engine::Object::DestroyImmediate(src.gameObject());
  }
}

// The clip lasts 0.25 s, so 14 frames fall just short of its end and 16 just past it. A finished
// source reads 0, not the clip's length.
TEST_F(AudioSourceTest, AOneShotStopsByItselfAtItsEndAtPositionZero) {
  auto& src = Source(ConstantClip("short", 0.25));
  src.Play();
  Frames(14);  // 0.233 s
  EXPECT_TRUE(src.isPlaying());
  EXPECT_NEAR(src.time(), 14 / 60.0, 1e-4);
  Frames(2);  // 0.267 s
  EXPECT_FALSE(src.isPlaying());
  EXPECT_EQ(src.time(), 0);
}

TEST_F(AudioSourceTest, ALoopWrapsAndPauseHoldsItsPosition) {
  auto& src = Source(ConstantClip("loop", 0.25));
  src.SetLoop(true);
  src.Play();
  Frames(18);  // 0.3 s
  EXPECT_TRUE(src.isPlaying());
  // 0.3 s played minus one 0.25 s pass leaves 0.05.
  EXPECT_NEAR(src.time(), 0.05, 1e-4);
  src.Pause();
  EXPECT_FALSE(src.isPlaying());
  Frames(30);
  EXPECT_NEAR(src.time(), 0.05, 1e-4);
  src.UnPause();
  EXPECT_TRUE(src.isPlaying());
  Frames(6);
  // Six frames add 0.1 s to the held 0.05, so UnPause goes on from where Pause stopped.
  EXPECT_NEAR(src.time(), 0.15, 1e-4);
  src.SetTime(0.2f);
  EXPECT_NEAR(src.time(), 0.2, 1e-6);  // read back at once
  src.SetTime(9);                      // clamped into the clip
  EXPECT_LE(src.time(), 0.25f);
  src.Stop();
  EXPECT_FALSE(src.isPlaying());
  EXPECT_EQ(src.time(), 0);
}

TEST_F(AudioSourceTest, CommandsAndStateEdges) {
  auto clip = ConstantClip("c", 1.0);
  auto& src = Source(clip);
  // Pause and unpause of a source that is not playing do nothing.
  src.Pause();
  src.UnPause();
  EXPECT_FALSE(src.isPlaying());
  src.Play();
  Frames(6);
  // A new clip stops the source.
  src.SetClip(ConstantClip("d", 1.0));
  EXPECT_FALSE(src.isPlaying());
  EXPECT_EQ(src.time(), 0);
  // Disabled: refused with a warning.
  src.SetEnabled(false);
  src.Play();
  EXPECT_FALSE(src.isPlaying());
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "disabled audio source"), 1u);
  // Disabling a playing source stops it.
  src.SetEnabled(true);
  // Play works again once the source is enabled, which gives the next call a playing source to
  // stop.
  src.Play();
  src.SetEnabled(false);
  EXPECT_FALSE(src.isPlaying());
  // Without a clip: a warning, no sound.
  auto& empty = Engine::GameObject::Create("Empty").AddComponent<AudioSource>();
  empty.Play();
  EXPECT_FALSE(empty.isPlaying());
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "has no clip"), 1u);
  // Values out of range are clamped.
  src.SetVolume(3);
  // Pitch has its floor at 0, so a negative value stands still and does not play backwards.
  src.SetPitch(-1);
  src.SetPanStereo(-7);
  EXPECT_EQ(src.volume(), 1);
  EXPECT_EQ(src.pitch(), 0);
  EXPECT_EQ(src.panStereo(), -1);
}

TEST_F(AudioSourceTest, MixedSamplesFollowVolumePanAndPitch) {
  auto& a = Source(ConstantClip("a", 1.0, 0.5f));
  a.SetVolume(0.5f);
  a.SetPanStereo(-1);
  a.Play();
  Frames(1);
  StartCapture();
  Frames(1);
  // One frame of 1/60 s at 48000 Hz mixes 800 output frames.
  ASSERT_EQ(CapturedFrames(), 800u);
  // Sample 0.5 times volume 0.5 is 0.25; full left pan keeps that on the left and silences the
  // right.
  EXPECT_FLOAT_EQ(Left(400), 0.25f);
  EXPECT_FLOAT_EQ(Right(400), 0.0f);
  // Pan +0.5 leaves the right side whole and halves the left one.
  a.SetPanStereo(0.5f);
  Frames(1);
  StartCapture();
  Frames(1);
  EXPECT_FLOAT_EQ(Left(10), 0.125f);
  EXPECT_FLOAT_EQ(Right(10), 0.25f);
  // Sources are summed in the mix, so this one must be silent before the ramp's exact samples are
  // compared.
  a.Stop();
  // A ramp at pitch 2 reads every other sample; at pitch 0.5 it interpolates halfway between them.
  auto ramp = MonoClip("ramp", 48000, 48000, [](int i) { return static_cast<float>(i) / 48000.0f; });
  auto& b = Source(ramp);
  b.SetPitch(2);
  b.Play();
  // Capture starts together with Play, without a settling frame, so output frame n maps straight
  // to clip position n * pitch: frame 100 at pitch 2 reads sample 200.
  StartCapture();
  Frames(1);
  EXPECT_NEAR(Left(100), 200 / 48000.0, 1e-6);
  b.SetPitch(0.5f);
  // Play on a source that is already playing starts again from 0; otherwise the position would go
  // on from about sample 1600. Odd frame 101 then lands at 50.5, between two samples, which shows
  // the interpolation.
  b.Play();
  StartCapture();
  Frames(1);
  EXPECT_NEAR(Left(101), 50.5 / 48000.0, 1e-6);
  // A clip at half the output rate plays at half the step.
  auto half = MonoClip("half", 24000, 24000, [](int i) { return static_cast<float>(i) / 24000.0f; });
  b.SetClip(half);
  b.SetPitch(1);
  b.Play();
  StartCapture();
  Frames(1);
  // The step is 24000 / 48000 = 0.5, so output frame 200 reads clip sample 100. Time still passes
  // in real seconds: 800 output frames are 800 / 48000 s.
  EXPECT_NEAR(Left(200), 100 / 24000.0, 1e-6);
  EXPECT_NEAR(b.time(), 800 / 48000.0, 1e-6);
}

TEST_F(AudioSourceTest, MixerGroupsGainDownTheTree) {
  auto mixer = AudioMixer::Create("Master", {{"Master", "", 0, 1}, {"Music", "Master", -6, 1}, {"Loud", "Music", 0, 2}},
                                  {{"MasterVolume", "Master", "volume"}, {"LoudPitch", "Loud", "pitch"}});
  // The root matches with all its descendants, so index 1 is Music and index 2 is Loud.
  auto groups = mixer->FindMatchingGroups("Master");
  ASSERT_EQ(groups.size(), 3u);
  auto& src = Source(ConstantClip("a", 1.0, 1.0f));
  src.SetOutputAudioMixerGroup(groups[1]);
  src.Play();
  Frames(1);
  StartCapture();
  Frames(1);
  EXPECT_NEAR(Left(5), 0.501187, 1e-5);  // -6 dB
  EXPECT_TRUE(mixer->SetFloat("MasterVolume", -6));
  Frames(1);
  StartCapture();
  Frames(1);
  // Decibels add up along the path to the root: -6 and -6 make -12 dB, a factor of 0.251189.
  EXPECT_NEAR(Left(5), 0.251189, 1e-5);  // both groups' gains
  float v = 0;
  EXPECT_TRUE(mixer->GetFloat("MasterVolume", v));
  EXPECT_EQ(v, -6);
  EXPECT_FALSE(mixer->SetFloat("NoSuchParameter", 1));
  EXPECT_FALSE(mixer->GetFloat("NoSuchParameter", v));
  EXPECT_TRUE(mixer->SetFloat("MasterVolume", -200));  // clamped to -80: silence
  Frames(1);
  StartCapture();
  Frames(1);
  // The lowest level counts as mute: -80 dB taken as a plain gain would leave a small sample that
  // is not exactly 0.
  EXPECT_EQ(Left(5), 0);
  // Group pitch multiplies the source's pitch.
  auto& p = Source(ConstantClip("p", 2.0));
  p.SetOutputAudioMixerGroup(groups[2]);
  p.Play();
  Frames(30);
  // 30 frames are 0.5 s and Loud's pitch 2 makes that 1.0 s of clip. After the pitch drops to 1,
  // the same 30 frames add only 0.5 s.
  EXPECT_NEAR(p.time(), 1.0, 1e-4);
  EXPECT_TRUE(mixer->SetFloat("LoudPitch", 1));
  Frames(30);
  EXPECT_NEAR(p.time(), 1.5, 1e-4);
}

// Results follow the order of the mixer's list, not a walk of the tree: Voice comes before Steps
// although Steps lies under Sound. A path may start below the root, but its parts must be whole
// names, so "ound" finds nothing.
TEST_F(AudioSourceTest, MatchingGroupsAreAGroupAndItsDescendantsInMixerOrder) {
  auto mixer = AudioMixer::Create(
      "M", {{"Master", "", 0, 1}, {"Music", "Master", 0, 1}, {"Sound", "Master", 0, 1}, {"Ui", "Sound", 0, 1},
            {"Voice", "Master", 0, 1}, {"Steps", "Sound", 0, 1}},
      {});
  // Joins the names with a space after each one; no match gives an empty string.
  auto names = [&](std::string_view path) {
    std::string out;
    for (auto& g : mixer->FindMatchingGroups(path)) out += g->name() + " ";
    return out;
  };
  EXPECT_EQ(names("Master"), "Master Music Sound Ui Voice Steps ");
  EXPECT_EQ(names("Sound"), "Sound Ui Steps ");
  EXPECT_EQ(names("Master/Sound"), "Sound Ui Steps ");
  EXPECT_EQ(names("Sound/Ui"), "Ui ");
  EXPECT_EQ(names("ound"), "");
  EXPECT_EQ(names("Nothing"), "");
  EXPECT_EQ(mixer->groups()[3]->path(), "Master/Sound/Ui");
  EXPECT_EQ(mixer->groups()[3]->parent(), mixer->groups()[2]);
}

TEST_F(AudioSourceTest, UnusableMixersAreRefusedWithTheReason) {
  using G = AudioMixer::GroupSpec;
  using E = AudioMixer::ExposedSpec;
  // Each case breaks one rule, and says is a piece of the message that must name that rule. NaN
  // has its own case because it compares false with both ends of a range.
  struct Case {
    const char* why;
    std::vector<G> groups;
    std::vector<E> exposed;
    const char* says;
  } cases[] = {
      {"no groups", {}, {}, "no groups"},
      {"a root with a parent", {{"Master", "Other", 0, 1}}, {}, "root"},
      {"a second root", {{"Master", "", 0, 1}, {"Other", "", 0, 1}}, {}, "no parent"},
      {"a duplicate name", {{"Master", "", 0, 1}, {"Master", "Master", 0, 1}}, {}, "two groups"},
      {"a parent named later", {{"Master", "", 0, 1}, {"A", "B", 0, 1}, {"B", "Master", 0, 1}}, {}, "earlier group"},
      {"a name with a slash", {{"Mas/ter", "", 0, 1}}, {}, "without"},
      {"a pitch of zero", {{"Master", "", 0, 0}}, {}, "out of range"},
      {"a NaN volume", {{"Master", "", NAN, 1}}, {}, "out of range"},
      {"an exposed unknown group", {{"Master", "", 0, 1}}, {{"V", "Nope", "volume"}}, "names no group"},
      {"an exposed unknown property", {{"Master", "", 0, 1}}, {{"V", "Master", "pan"}}, "not \"volume\""},
      {"two exposed of one name", {{"Master", "", 0, 1}}, {{"V", "Master", "volume"}, {"V", "Master", "pitch"}}, "two exposed"},
  };
  for (const Case& c : cases) {
    try {
      AudioMixer::Create("Bad", c.groups, c.exposed);
      // Reached only if Create accepted the layout; the failure is recorded and the loop goes on
      // to the other cases.
      ADD_FAILURE() << c.why << ": accepted";
    } catch (const Engine::Assets::AssetFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.why << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace Lumeko::Testing
