// A script drives a video player: events reach its handlers with the player's state, errors with the
// decoder's reason.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Platform/Core/GameObject.h"
#include "Platform/Video/VideoPlayer.h"
#include "tests/Support/Surface/SurfaceFixture.h"
#include "tests/Support/Video/VideoClips.h"

namespace Lumeko::Testing {
namespace {

using Engine::Video::VideoPlayer;

// Lets a Lua module play a generated clip on a player created in C++, then compares the log its
// handlers wrote. The script finds the player by the object name "Screen", while the test watches
// the same player through a plain pointer. Playback advances only in frames given a length;
// `Until` fills the wait for the decoder with frames of length zero.
class VideoBindingsTest : public SurfaceFixture {
 protected:
  void SetUp() override {
    SurfaceFixture::SetUp();
    auto& vp = Engine::GameObject::Create("Screen").AddComponent<VideoPlayer>();
    // Leaves the start to the script's own call.
    vp.playOnAwake = false;
    player = &vp;
  }
  // Zero-length frames until `done` (or 10 s): the decoder catches up with the clock meanwhile.
  template <class Done>
  void Until(Done done) {
    // Gives up quietly after the limit; the expectations that follow then show what did not
    // arrive.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
      loop_->RunFrame(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  VideoPlayer* player = nullptr;
};

TEST_F(VideoBindingsTest, ScriptSeesEventsInOrderAndTheDecodersReason) {
  Tests::TempDir dir("lumeko-video-lua");
  std::string clip = dir / "short.mp4";
  // 0.4 s at 25 frames a second is ten frames, numbered 0 to 9.
  MakePatternClip(clip, 32, 24, 25, 0.4);
  auto m = Load("video");
  ASSERT_FALSE(m.empty());
  env->Global().Set("video", m[0]);
  env->DoString("video.play('Screen', '" + clip + "', true)");
  Until([&] { return player->frame() == 0; });
  for (int i = 1; i <= 10; ++i) {
    loop_->RunFrame(1.0 / 25);
    // Step 10 wraps to frame 0, which takes playback over the loop point once.
    Until([&] { return player->frame() == i % 10; });
  }
  // The loop handler still sees the last frame, 9, and not the first one of the next round.
  EXPECT_EQ(Eval("video.log()").As<std::string>(), "prepared 32x24; started; loop at 9");
  EXPECT_TRUE(Eval("video.events ~= nil and "
                   "CS.Engine.GameObject.Find('Screen'):GetComponent(typeof(CS.Engine.Video.VideoPlayer)).isLooping")
                  .As<bool>());
  EXPECT_EQ(Eval("CS.Engine.GameObject.Find('Screen'):GetComponent(typeof(CS.Engine.Video.VideoPlayer)).frameCount")
                .As<int>(),
            10);

  env->DoString("video.play('Screen', '" + (dir / "absent.mp4") + "', false)");
  // Waits on the script's event list, as a file that cannot be opened never shows a frame to wait
  // for.
  Until([&] { return Eval("#video.events").As<int>() > 0; });
  std::string log = Eval("video.log()").As<std::string>();
  EXPECT_NE(log.find("error Cannot open '" + (dir / "absent.mp4") + "': No such file or directory"), std::string::npos)
      << log;
}

}  // namespace
}  // namespace Lumeko::Testing
