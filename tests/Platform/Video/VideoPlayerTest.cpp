// Video players against FFmpeg's own command line: the clips are made by it at test time and decoded by
// it beside us, frame by frame. The clock is the manual one, so every expected frame is a count.
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "Platform/Addressables/ContentFiles.h"
#include "Platform/Audio/AudioOutput.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Time.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Render/ImageConversion.h"
#include "Platform/Video/VideoDecoder.h"
#include "Platform/Video/VideoPlayer.h"
#include "tests/Support/Frames/EngineFixture.h"
#include "tests/Support/Nginx/NginxServer.h"
#include "tests/Support/Video/VideoClips.h"

namespace Lumeko::Testing {
namespace {

using Engine::Video::VideoDecoder;
using Engine::Video::VideoError;
using Engine::Video::VideoPlayer;
using Engine::Video::VideoRenderMode;

// Compares the decoder and the player with the pictures that ffmpeg's command line extracts from
// the same clips. The suite makes the clips and reference frames once and shares them through
// `gClips`; each test then creates its own players. Engine frames of 1 / kRate advance a clip by
// one picture at normal speed, so 50 steps cover its 2 s. Decoding runs on another thread in real
// time, so `Settle` waits for it after a step, and `ExpectPicture` then checks the texture against
// the reference for the frame number the player reports.
constexpr int kW = 64, kH = 48, kRate = 25, kFrames = 50;

// Members are initialised in the order they are declared, so `dir` has to stay ahead of the paths
// built from it.
struct Clips {
  Tests::TempDir dir{"lumeko-video"};
  std::string pattern = dir / "pattern.mp4";
  std::string shortClip = dir / "short.mp4";      // 10 frames, for loops
  std::string corrupt = dir / "corrupt.mp4";      // the pattern with its second half overwritten
  std::string truncated = dir / "truncated.mp4";  // index at the end, cut off before it
  std::string notVideo = dir / "notes.mp4";
  std::string huge = dir / "huge.mkv";  // one black 8192 x 8192 picture: a few kilobytes that decode to 256 MB
  // One RGBA buffer per frame, indexed by frame number.
  std::vector<std::vector<std::uint8_t>> reference;
  std::vector<std::vector<std::uint8_t>> shortReference;
};

// A pointer, so that the clips live from suite set-up to suite tear-down and not for the whole
// program.
Clips* gClips = nullptr;

class VideoPlayerTest : public EngineFixture {
 protected:
  // Runs once before the first test. The tests share these files and so must leave them unchanged.
  static void SetUpTestSuite() {
    gClips = new Clips;
    Clips& c = *gClips;
    MakePatternClip(c.pattern, kW, kH, kRate, kFrames / double(kRate));
    // 10 / 25 = 0.4 s, short enough to cross the loop point several times in a few steps.
    MakePatternClip(c.shortClip, kW, kH, kRate, 10 / double(kRate));
    c.reference = FfmpegFrames(c.pattern, kW, kH);
    c.shortReference = FfmpegFrames(c.shortClip, kW, kH);
    auto bytes = Tests::ReadFile(c.pattern);
    // Damage every sample byte of the second half, keeping the index at the front whole.
    std::uint32_t seed = 12345;
    // A fixed seed and wrapping 32-bit arithmetic give the same damage on each run. The top byte
    // of each new state replaces one byte of the file.
    for (std::size_t i = bytes.size() / 2; i < bytes.size(); ++i)
      bytes[i] = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    Tests::WriteFile(c.corrupt, bytes);
    std::string whole = c.dir / "moov-last.mp4";
    // By default ffmpeg writes an MP4's index after the media data, so keeping the first 60% below
    // cuts the index off.
    Ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25:duration=1 -c:v libx264 -pix_fmt yuv420p " + Quoted(whole));
    auto full = Tests::ReadFile(whole);
    full.resize(full.size() * 6 / 10);
    Tests::WriteFile(c.truncated, full);
    Tests::WriteFile(c.notVideo, std::string("these are not the frames you are looking for\n"));
    Ffmpeg("-f lavfi -i color=c=black:s=8192x8192:d=0.04 -frames:v 1 -c:v mjpeg " + Quoted(c.huge));
  }
  static void TearDownTestSuite() {
    delete gClips;
    gClips = nullptr;
  }
  void SetUp() override {
    EngineFixture::SetUp();
    // Tests index the reference by frame number; a failed ffmpeg run stops them here instead of at
    // a read past the end.
    ASSERT_EQ(gClips->reference.size(), std::size_t(kFrames));
    Engine::Audio::AudioOutput::UseManualClock();
  }
  void TearDown() override {
    // The sound test's hook writes to a vector local to that test, so it has to be gone before the
    // engine is torn down.
    Engine::Audio::AudioOutput::SetPostMix(nullptr);
    EngineFixture::TearDown();
  }

  // With APIOnly the picture is read through `texture()`; tests for other targets change the mode
  // before playing. Each call makes another object, so tests that loop destroy theirs at the end
  // of a round.
  VideoPlayer& Player(const std::string& url) {
    auto& vp = Engine::GameObject::Create("Screen").AddComponent<VideoPlayer>();
    vp.playOnAwake = false;
    vp.renderMode = VideoRenderMode::APIOnly;
    vp.SetUrl(url);
    return vp;
  }
  // Runs zero-length frames until `done` or 10 s of wall time; the decoding thread works meanwhile.
  template <class Done>
  bool Until(Done done) {
    // The limit is in wall time because frames of length zero do not move the engine's clock.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      loop_->RunFrame(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // The frame the clock has reached, once the decoder has caught up with it (a decoder behind the clock
  // skips frames, so each step waits for it); `ended`: the clock is past the end of a clip that does not
  // loop, so the step also waits for the end to be reached.
  void Settle(const VideoPlayer& vp, long long expected, bool ended = false) {
    // Also returns when playback has stopped, so an error does not use up the whole wait. A failed
    // ASSERT leaves this helper only, and the calling test goes on.
    ASSERT_TRUE(Until([&] { return ended ? !vp.isPlaying() : vp.frame() == expected || !vp.isPlaying(); }))
        << "frame " << vp.frame() << " of " << expected;
  }
  // Ties the picture to the number the player reports, so a texture one frame late fails. Whether
  // that number is the right one is for the caller to check. Channels may differ by 2.
  void ExpectPicture(const VideoPlayer& vp, const std::vector<std::vector<std::uint8_t>>& reference) {
    ASSERT_TRUE(vp.texture());
    ASSERT_GE(vp.frame(), 0);
    ASSERT_LT(vp.frame(), static_cast<long long>(reference.size()));
    EXPECT_LE(MaxDifference(vp.texture()->rgba(), reference[static_cast<std::size_t>(vp.frame())]), 2)
        << "frame " << vp.frame();
  }
};

TEST_F(VideoPlayerTest, DecodedFramesEqualFfmpegsFrames) {
  VideoDecoder decoder(gClips->pattern);
  EXPECT_EQ(decoder.info().width, kW);
  EXPECT_EQ(decoder.info().height, kH);
  EXPECT_DOUBLE_EQ(decoder.info().frameRate, kRate);
  EXPECT_EQ(decoder.info().frameCount, kFrames);
  EXPECT_NEAR(decoder.info().length, 2.0, 0.05);
  EXPECT_TRUE(decoder.info().hasAudio);
  VideoDecoder::Frame f;
  for (int pass = 0; pass < 2; ++pass) {  // and again after a rewind
    int n = 0;
    while (decoder.Next(f)) {
      // Stops a decoder that yields too many frames before the reference is indexed past its end.
      ASSERT_LT(n, kFrames);
      // Numbering starts at 0 again in the second pass, as the rewind resets index and time along
      // with the picture.
      EXPECT_EQ(f.index, n);
      EXPECT_NEAR(f.time, n / double(kRate), 1e-6);
      EXPECT_LE(MaxDifference(f.rgba, gClips->reference[static_cast<std::size_t>(n)]), 2)
          << "frame " << n << " pass " << pass;
      ++n;
    }
    EXPECT_EQ(n, kFrames);
    decoder.Rewind();
  }
  // The counter makes every frame differ from the next, so a frame shown one late would fail above.
  EXPECT_GT(MaxDifference(gClips->reference[10], gClips->reference[11]), 6);
}

TEST_F(VideoPlayerTest, FramesFollowTheEngineClock) {
  struct Case {
    const char* what;
    float timeScale, speed;
    int steps;
    long long expected;
  } cases[] = {
      {"one video frame a step", 1, 1, 12, 12},
      {"slowed clock", 0.5f, 1, 12, 6},
      {"paused clock", 0, 1, 12, 0},
      {"double speed", 1, 2, 12, 24},
      {"slowed clock at double speed", 0.5f, 2, 10, 10},
      {"past the end", 1, 1, 70, kFrames - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before may have left the scale at 0 or 0.5.
    Engine::Time::SetTimeScale(1);
    auto& vp = Player(gClips->pattern);
    vp.SetPlaybackSpeed(c.speed);
    vp.Play();
    // The count of steps starts from frame 0 on screen, so the time taken to open the clip does
    // not enter into it.
    ASSERT_TRUE(Until([&] { return vp.frame() == 0; }));
    ExpectPicture(vp, gClips->reference);
    Engine::Time::SetTimeScale(c.timeScale);
    for (int i = 1; i <= c.steps; ++i) {
      loop_->RunFrame(1.0 / kRate);
      // Frames passed so far, rounded down: at half scale step 3 is 1.5, still frame 1, and step 4
      // is frame 2. The small addition keeps a product just under a whole number from dropping a
      // frame.
      double position = std::floor(i * c.timeScale * c.speed + 1e-3);
      // The last frame stays due however far the clock runs on.
      long long due = std::min<long long>(std::llround(position), kFrames - 1);
      Settle(vp, due, position >= kFrames);
      // Leaves out the case that runs past the end, which is judged by its final frame alone.
      if (c.expected != kFrames - 1) {
        ASSERT_EQ(vp.frame(), due) << "step " << i;
        ExpectPicture(vp, gClips->reference);
      }
    }
    EXPECT_EQ(vp.frame(), c.expected);
    ExpectPicture(vp, gClips->reference);
    // 12 steps at half scale give 12 * 0.5 / 25 = 0.24 s. The 70 steps would give 2.8 s, held at
    // the clip's 2 s.
    EXPECT_NEAR(vp.time(), std::min(c.steps * c.timeScale * c.speed / kRate, 2.0f), 1e-3)
        << "clamped past the end only by stopping";
    Engine::Object::DestroyImmediate(vp.gameObject());
  }
  Engine::Time::SetTimeScale(1);
}

TEST_F(VideoPlayerTest, LoopPointAndEventsInOrder) {
  for (bool looping : {false, true}) {
    SCOPED_TRACE(looping ? "looping" : "once");
    auto& vp = Player(gClips->shortClip);
    vp.SetIsLooping(looping);
    std::vector<std::string> events;
    // The handlers are in place before Play, so the first events cannot be missed.
    vp.prepareCompleted += [&](VideoPlayer*) { events.push_back("prepared"); };
    vp.started += [&](VideoPlayer*) { events.push_back("started"); };
    // Reads the frame inside the handler, which shows that the loop event comes while the last
    // frame is still current.
    vp.loopPointReached += [&](VideoPlayer* p) { events.push_back("loop at " + std::to_string(p->frame())); };
    vp.errorReceived += [&](VideoPlayer*, std::string e) { events.push_back("error " + e); };
    vp.Play();
    ASSERT_TRUE(Until([&] { return vp.frame() == 0; }));
    std::vector<long long> shown;
    // 25 steps over ten frames reach the end at steps 10 and 20, hence two loop events when
    // looping. Without looping, playback stops at step 10.
    for (int i = 1; i <= 25; ++i) {
      loop_->RunFrame(1.0 / kRate);
      // The once case stays at frame 9 from step 9 on, so from step 10 the wait is for the stop
      // instead of the frame number.
      Settle(vp, looping ? i % 10 : std::min(i, 9), !looping && i >= 10);
      shown.push_back(vp.frame());
      if (vp.frame() >= 0) ExpectPicture(vp, gClips->shortReference);
    }
    if (looping) {
      EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started", "loop at 9", "loop at 9"}));
      EXPECT_TRUE(vp.isPlaying());
      // Entry 9 belongs to step 10, and entry 24 to step 25, which is 25 % 10 = 5.
      EXPECT_EQ(shown[9], 0) << "the frame after the last is the first";
      EXPECT_EQ(shown[24], 5);
    } else {
      EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started", "loop at 9"}));
      EXPECT_FALSE(vp.isPlaying());
      EXPECT_EQ(shown[24], 9) << "the last frame stays";
    }
    // The handlers refer to `events` of this round, so the player goes before the vector does.
    Engine::Object::DestroyImmediate(vp.gameObject());
  }
}

TEST_F(VideoPlayerTest, PauseHoldsTheFrameAndPlayGoesOn) {
  auto& vp = Player(gClips->pattern);
  vp.Play();
  ASSERT_TRUE(Until([&] { return vp.frame() == 0; }));
  // No wait between the steps: pictures may be skipped on the way, and only the arrival at 5
  // counts.
  for (int i = 0; i < 5; ++i) loop_->RunFrame(1.0 / kRate);
  Settle(vp, 5);
  vp.Pause();
  EXPECT_TRUE(vp.isPaused());
  EXPECT_FALSE(vp.isPlaying());
  // These steps must not add up while paused: playback goes on to 5 + 3 = 8, not 13.
  for (int i = 0; i < 5; ++i) loop_->RunFrame(1.0 / kRate);
  EXPECT_EQ(vp.frame(), 5);
  vp.Play();
  for (int i = 0; i < 3; ++i) loop_->RunFrame(1.0 / kRate);
  Settle(vp, 8);
  EXPECT_EQ(vp.frame(), 8);
  ExpectPicture(vp, gClips->reference);
  // Unlike Pause, Stop gives up the prepared clip: the frame goes back to -1, meaning none shown,
  // and the time to 0.
  vp.Stop();
  EXPECT_FALSE(vp.isPrepared());
  EXPECT_EQ(vp.frame(), -1);
  EXPECT_EQ(vp.time(), 0);
}

TEST_F(VideoPlayerTest, PrepareReportsTheClipAndWaitsForPlay) {
  auto& vp = Player(gClips->pattern);
  int prepared = 0;
  vp.prepareCompleted += [&](VideoPlayer*) { ++prepared; };
  vp.Prepare();
  ASSERT_TRUE(Until([&] { return vp.isPrepared(); }));
  EXPECT_EQ(prepared, 1);
  EXPECT_FALSE(vp.isPlaying());
  // Prepared means the clip's data is known, not that a picture is showing.
  EXPECT_EQ(vp.frame(), -1);
  EXPECT_EQ(vp.frameCount(), static_cast<unsigned long long>(kFrames));
  EXPECT_NEAR(vp.length(), 2.0, 0.05);
  EXPECT_EQ(vp.width(), kW);
  EXPECT_EQ(vp.height(), kH);
  for (int i = 0; i < 5; ++i) loop_->RunFrame(1.0 / kRate);
  EXPECT_EQ(vp.frame(), -1) << "a prepared video does not run by itself";
  vp.Play();
  // The first step after Play shows frame 0 and not frame 1, even though the step has a full
  // frame's length.
  loop_->RunFrame(1.0 / kRate);
  EXPECT_EQ(vp.frame(), 0);
  EXPECT_EQ(prepared, 1);
}

TEST_F(VideoPlayerTest, SourcesThatCannotPlayRaiseTheDecodersReason) {
  Tests::NginxServer nginx;
  // Most of these sources fail while being opened. The corrupt clip opens, since its index is
  // whole, and fails only once decoding meets the damaged bytes.
  struct Case {
    const char* what;
    std::string url;
    std::string reason;  // part of the reason
  } cases[] = {
      {"truncated file", gClips->truncated, "Cannot open '" + gClips->truncated + "': Invalid data found"},
      {"corrupt tail", gClips->corrupt, "Decoding failed: Invalid data found when processing input"},
      {"missing file", gClips->dir / "absent.mp4", "No such file or directory"},
      {"not a video", gClips->notVideo, "Invalid data found when processing input"},
      {"huge in dimensions", gClips->huge, "Unsupported video size 8192 x 8192"},
      {"no source", "", "No video source"},
      {"server answers 404", nginx.BaseUrl() + "/absent.mp4", "404 Not Found"},
      {"protocol refused", "concat:" + gClips->pattern + "|" + gClips->pattern, "Invalid argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The count of logged errors below is per case, so earlier ones have to go.
    ClearLog();
    auto& vp = Player(c.url);
    std::vector<std::string> errors;
    vp.errorReceived += [&](VideoPlayer*, std::string e) { errors.push_back(e); };
    vp.Play();
    ASSERT_TRUE(Until([&] { return !errors.empty(); }));
    // 55 further steps, more than the clip is long, show that the error is raised once and not
    // repeated each frame.
    for (int i = 0; i < kFrames + 5; ++i) loop_->RunFrame(1.0 / kRate);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    EXPECT_FALSE(vp.isPlaying());
    EXPECT_FALSE(vp.isPrepared());
    EXPECT_EQ(CountLog(Engine::LogType::Error, errors[0]), 1u);
    // The handler refers to this round's `errors`, so the player is destroyed while the vector
    // still exists.
    Engine::Object::DestroyImmediate(vp.gameObject());
  }
}

TEST_F(VideoPlayerTest, PlaysOverHttpAndStopsAtOnceOnAStalledServer) {
  Tests::NginxServer nginx;
  nginx.WriteFile("clips/pattern.mp4", Tests::ReadFileText(gClips->pattern));
  auto& vp = Player(nginx.BaseUrl() + "/clips/pattern.mp4");
  vp.SetIsLooping(true);
  vp.Play();
  ASSERT_TRUE(Until([&] { return vp.frame() == 0; }));
  // 53 steps pass the end once, and 53 % 50 leaves frame 3, which needs the clip read from its
  // start again.
  for (int i = 1; i <= kFrames + 3; ++i) {
    loop_->RunFrame(1.0 / kRate);
    Settle(vp, i % kFrames);
  }
  EXPECT_EQ(vp.frame(), 3) << "looped over HTTP";
  ExpectPicture(vp, gClips->reference);

  Tests::PythonHttpServer stalling;
  auto& stuck = Player(stalling.BaseUrl() + "/stall-head/pattern.mp4");
  stuck.Play();
  // The engine's frames keep running while the server holds back its answer. There is nothing to
  // wait for here, as the clip never becomes prepared.
  for (int i = 0; i < 5; ++i) loop_->RunFrame(1.0 / kRate);
  EXPECT_FALSE(stuck.isPrepared());
  auto began = std::chrono::steady_clock::now();
  stuck.Stop();
  // Stop has to break off the pending request; waiting for the server would exceed the limit.
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
}

TEST_F(VideoPlayerTest, FramesReachTheRenderTextureOrTheMaterial) {
  auto target = std::make_shared<Engine::RenderTexture>(kW, kH);
  auto half = std::make_shared<Engine::RenderTexture>(kW / 2, kH / 2);
  // The first target matches the clip's size; the second is half as wide and half as high and so
  // needs scaling.
  for (auto rt : {target, half}) {
    auto& vp = Player(gClips->pattern);
    vp.renderMode = VideoRenderMode::RenderTexture;
    vp.targetTexture = rt;
    vp.Play();
    ASSERT_TRUE(Until([&] { return vp.frame() == 0; }));
    if (rt == target) {
      EXPECT_LE(MaxDifference(rt->rgba(), gClips->reference[0]), 2);
    } else {
      // Every other pixel of every other row.
      const auto& full = gClips->reference[0];
      // Plain picking without blending: target pixel (3, 2) has to equal source pixel (6, 4),
      // within 2 per channel.
      for (int y = 0; y < kH / 2; ++y)
        for (int x = 0; x < kW / 2; ++x)
          for (int ch = 0; ch < 4; ++ch)
            ASSERT_NEAR(rt->rgba()[(y * (kW / 2) + x) * 4 + ch], full[((2 * y) * kW + 2 * x) * 4 + ch], 2)
                << x << "," << y;
    }
    Engine::Object::DestroyImmediate(vp.gameObject());
  }
  // The sprite renderer sits on the player's own object, and its material is the one expected to
  // receive the video.
  auto& object = Engine::GameObject::Create("Board");
  auto& sprite = object.AddComponent<Engine::SpriteRenderer>();
  auto& vp = object.AddComponent<VideoPlayer>();
  vp.playOnAwake = false;
  vp.renderMode = VideoRenderMode::MaterialOverride;
  vp.SetUrl(gClips->pattern);
  vp.Play();
  ASSERT_TRUE(Until([&] { return vp.frame() == 0; }));
  // The material shows the very texture the player exposes, not a copy.
  EXPECT_EQ(sprite.material()->mainTexture(), vp.texture());
}

TEST_F(VideoPlayerTest, ClipsPlayFromAModuleFolderAndFromInsideThePackageArchive) {
  using Engine::Addressables::ContentFiles;
  // `streamingAssetsPath()`, used in the cases below, gives the paths meant to lead into the
  // archive.
  Engine::Application::SetDataPath("/lumeko/base.apk");
  const std::string inArchive = "Kv2App/Demo/videos.bundle/pattern.mp4";
  const std::string bytes = Tests::ReadFileText(gClips->pattern);
  // Stands in for the package with a single entry. The callbacks refer to local variables of this
  // test, so they must be removed by the `Reset` at the end.
  ContentFiles::SetArchive({[&](std::string_view p) { return p == inArchive; }, [](std::string_view) { return false; },
                            [&](std::string_view p) -> std::string {
                              if (p != inArchive) throw std::runtime_error("no entry");
                              return bytes;
                            }});
  // Makes the clips' temporary folder a registered one, so the plain file path in the first case
  // is accepted.
  ContentFiles::AddRoot(gClips->dir.Str());
  struct Case {
    const char* what;
    std::string path;
    std::string error;  // empty: it plays
  } cases[] = {
      {"module folder", gClips->pattern, ""},
      {"package archive", Engine::Application::streamingAssetsPath() + "/" + inArchive, ""},
      {"outside every folder", "/etc/hostname", "lies outside every registered module folder"},
      {"missing archive entry", Engine::Application::streamingAssetsPath() + "/Kv2App/Demo/none.mp4", "cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& vp = Player("");
    vp.SetClip(std::make_shared<Engine::Assets::VideoClip>("pattern", c.path));
    std::string error;
    vp.errorReceived += [&](VideoPlayer*, std::string e) { error = e; };
    vp.SetIsLooping(true);
    vp.Play();
    // No frame has run since Play: an unusable path is reported within that call, unlike the
    // errors that come from the decoding thread.
    if (!c.error.empty()) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(Until([&] { return vp.frame() == 0; })) << error;
    for (int i = 1; i <= kFrames + 2; ++i) {  // over the loop point: the bytes are read again from the start
      loop_->RunFrame(1.0 / kRate);
      Settle(vp, i % kFrames);
    }
    // 52 steps, 2 past the end, so the picture comes from the second reading.
    EXPECT_EQ(vp.frame(), 2);
    ExpectPicture(vp, gClips->reference);
    Engine::Object::DestroyImmediate(vp.gameObject());
  }
  ContentFiles::Reset();
}

TEST_F(VideoPlayerTest, LibpngReadsAWrittenFrame) {
  auto& vp = Player(gClips->pattern);
  vp.Play();
  ASSERT_TRUE(Until([&] { return vp.frame() == 0; }));
  for (int i = 0; i < 7; ++i) loop_->RunFrame(1.0 / kRate);
  Settle(vp, 7);
  // The PNG is written by the engine and read back by libpng, so a mistake shared by an own writer
  // and reader cannot hide.
  std::string png = Engine::Render::ImageConversion::EncodeToPNG(*vp.texture());
  png_image image{};
  // libpng's simplified API wants the struct zeroed and its version set before the first call.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
  // Set between begin and finish: it selects the layout libpng converts to, and `PNG_IMAGE_SIZE`
  // below depends on it.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A stride of 0 means tightly packed rows, the layout the reference frames have.
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
  EXPECT_EQ(image.width, unsigned(kW));
  EXPECT_EQ(image.height, unsigned(kH));
  EXPECT_LE(MaxDifference(pixels, gClips->reference[7]), 2);
}

TEST_F(VideoPlayerTest, SoundPlaysWithThePictureAndStopsWithTheClock) {
  std::vector<float> mixed;
  // Each frame holds two interleaved samples, hence 2 * frames floats.
  Engine::Audio::AudioOutput::SetPostMix(
      [&](const float* s, int frames) { mixed.insert(mixed.end(), s, s + 2 * frames); });
  // Measures the sound since the last call and then empties the buffer, so a call whose result is
  // dropped starts a new measurement. An empty buffer counts as silence, which avoids dividing by
  // zero.
  auto rms = [&] {
    double sum = 0;
    for (float v : mixed) sum += double(v) * v;
    double r = mixed.empty() ? 0 : std::sqrt(sum / mixed.size());
    mixed.clear();
    return r;
  };
  auto& vp = Player(gClips->pattern);
  vp.Play();
  ASSERT_TRUE(Until([&] { return vp.frame() == 0; }));
  // Throws away what was mixed while waiting for the first frame.
  rms();
  for (int i = 0; i < 10; ++i) loop_->RunFrame(1.0 / kRate);
  EXPECT_GT(rms(), 0.05) << "the tone sounds while playing";
  Engine::Time::SetTimeScale(0);
  // One step goes by after the change and is discarded, so sound mixed before the pause took hold
  // does not count. The volume check below does the same.
  loop_->RunFrame(1.0 / kRate);
  rms();
  for (int i = 0; i < 10; ++i) loop_->RunFrame(1.0 / kRate);
  EXPECT_LT(rms(), 1e-4) << "silent on a paused clock";
  Engine::Time::SetTimeScale(1);
  vp.SetVolume(0);
  loop_->RunFrame(1.0 / kRate);
  rms();
  for (int i = 0; i < 5; ++i) loop_->RunFrame(1.0 / kRate);
  EXPECT_LT(rms(), 1e-4) << "volume 0";
}

TEST_F(VideoPlayerTest, DecoderErrorsAreTyped) {
  // The constructor itself opens the file, so no frame has to be requested for the error to
  // appear.
  EXPECT_THROW(VideoDecoder(gClips->truncated), VideoError);
  // The clip lasts 2 s; at 48000 samples a second the bound of 96000 values rules out a result cut
  // short early on.
  EXPECT_TRUE(VideoDecoder::DecodeAudio(gClips->pattern, 48000).size() > 48000 * 2);
}

}  // namespace
}  // namespace Lumeko::Testing
