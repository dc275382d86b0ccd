// The device stand-in: permissions and cameras as the provider says (none without one), requests
// answered at the end of the frame they were made in, and camera textures whose generated frames move
// only while playing.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "Platform/Devices/WebCam.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;

namespace {

class DevicesTest : public Lumeko::Testing::EngineFixture {
 protected:
  void TearDown() override {
    // The provider's request callback captures this fixture, so it must be dropped before the
    // fixture is destroyed.
    Devices::SetProvider({});
    EngineFixture::TearDown();
  }
  // A provider over a permission table that a request may grant.
  std::shared_ptr<std::map<int, bool>> Permissions(std::map<int, bool> initial, bool userSaysYes) {
    // Both callbacks and the caller share this table, so a grant made by a request shows up in the
    // next authorization query.
    auto table = std::make_shared<std::map<int, bool>>(std::move(initial));
    Devices::Provider p;
    // Looking for the mode first makes an unknown one read as refused; at() alone would throw.
    p.hasAuthorization = [table](int mode) { return table->count(mode) && table->at(mode); };
    // Every request is recorded, whatever the answer. A "no" leaves the table alone, so a mode
    // granted earlier stays granted, as the first case of the permissions test expects.
    p.requestAuthorization = [this, table, userSaysYes](int mode) {
      asked_.push_back(mode);
      if (userSaysYes) (*table)[mode] = true;
      return userSaysYes;
    };
    p.cameras = {{"back", false}, {"front", true}};
    p.rotationAngle = 90;
    p.verticallyMirrored = true;
    Devices::SetProvider(p);
    return table;
  }
  std::vector<int> asked_;
};

TEST_F(DevicesTest, WithoutAProviderNothingIsAllowedAndRequestsStillComplete) {
  Devices::SetProvider({});
  EXPECT_FALSE(Devices::HasUserAuthorization(static_cast<int>(UserAuthorization::WebCam)));
  EXPECT_TRUE(Devices::webCamDevices().empty());
  auto op = Devices::RequestUserAuthorization(static_cast<int>(UserAuthorization::Microphone));
  // Even with nobody to ask, the operation completes at the end of the frame and not inside the
  // call, so callers can still attach handlers.
  EXPECT_FALSE(op->isDone());
  Frames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(Devices::HasUserAuthorization(static_cast<int>(UserAuthorization::Microphone)));
}

TEST_F(DevicesTest, PermissionsAndRequestsComeFromTheProvider) {
  const int cam = static_cast<int>(UserAuthorization::WebCam), mic = static_cast<int>(UserAuthorization::Microphone);
  struct Case {
    const char* why;
    std::map<int, bool> initial;
    bool userSaysYes;
    // The expected camera permission before and after the request, then the microphone's, which no
    // row grants because only the camera is asked for.
    bool camBefore, camAfter, micAfter;
  } cases[] = {
      {"granted before: stays granted", {{cam, true}}, false, true, true, false},
      {"refused, the user says yes", {{cam, false}}, true, false, true, false},
      {"refused, the user says no", {{cam, false}}, false, false, false, false},
      {"unknown mode, the user says yes", {}, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The fixture lives through all the rows, so the record of the previous row must go before a
    // new provider is set.
    asked_.clear();
    Permissions(c.initial, c.userSaysYes);
    EXPECT_EQ(Devices::HasUserAuthorization(cam), c.camBefore);
    int completed = 0;
    auto op = Devices::RequestUserAuthorization(cam);
    // Attached before the frame ends, so the handler must run exactly once, when the request is
    // answered.
    op->AddCompleted([&](AsyncOperation&) { ++completed; });
    EXPECT_TRUE(asked_.empty()) << "the user answers at the end of the frame";
    EXPECT_EQ(Devices::HasUserAuthorization(cam), c.camBefore);
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(asked_, std::vector<int>{cam});
    EXPECT_EQ(Devices::HasUserAuthorization(cam), c.camAfter);
    EXPECT_EQ(Devices::HasUserAuthorization(mic), c.micAfter) << "one mode's answer leaves the other";
    // Two more frames would reveal a request that stays queued and is put to the provider again.
    Frames(2);
    EXPECT_EQ(asked_.size(), 1u) << "asked once";
  }
}

TEST_F(DevicesTest, CamerasAndTheirFramesFromTheProvider) {
  Permissions({}, true);
  auto devices = Devices::webCamDevices();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[1].name, "front");
  EXPECT_TRUE(devices[1].isFrontFacing);
  EXPECT_FALSE(devices[0].isFrontFacing);

  WebCamTexture tex("front", 64, 48, 15);
  EXPECT_EQ(tex.deviceName(), "front");
  EXPECT_EQ(tex.requestedFPS(), 15);
  EXPECT_EQ(tex.videoRotationAngle(), 90);
  EXPECT_TRUE(tex.videoVerticallyMirrored());
  // Pixels exist before Play: 64 x 48 x 4 = 12,288 bytes.
  ASSERT_EQ(tex.rgba().size(), 64u * 48 * 4);

  auto version = tex.version();
  // The snapshots here and below must be copies, because each is compared with the picture after
  // later updates.
  auto still = tex.rgba();
  tex.Update();
  EXPECT_EQ(tex.version(), version) << "not playing: no new frame";
  EXPECT_EQ(tex.frames(), 0u);
  tex.Play();
  EXPECT_TRUE(tex.isPlaying());
  tex.Update();
  auto first = tex.rgba();
  tex.Update();
  // Only the two updates after Play count; the earlier one made no frame.
  EXPECT_EQ(tex.frames(), 2u);
  EXPECT_GT(tex.version(), version);
  EXPECT_NE(first, still);
  EXPECT_NE(tex.rgba(), first) << "the picture moves from frame to frame";
  // Alpha is the fourth byte of each pixel, so the walk starts at 3.
  for (std::size_t i = 3; i < first.size(); i += 4) ASSERT_EQ(first[i], 255) << "opaque";
  tex.Pause();
  auto paused = tex.rgba();
  // A paused texture ignores Update: the picture stays and the frame count remains 2.
  tex.Update();
  EXPECT_EQ(tex.rgba(), paused);
  EXPECT_EQ(tex.frames(), 2u);
}

TEST_F(DevicesTest, RequestedSizesAreKeptWithinWhatACameraGives) {
  struct Case {
    int w, h, gotW, gotH;
  } cases[] = {{640, 480, 640, 480}, {0, -5, 16, 16}, {100000, 8, 4096, 16}, {16, 4096, 16, 4096}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    WebCamTexture tex("back", c.w, c.h);
    EXPECT_EQ(tex.width(), c.gotW);
    EXPECT_EQ(tex.height(), c.gotH);
    // The cast comes first so that the product is computed as size_t, not int.
    EXPECT_EQ(tex.rgba().size(), static_cast<std::size_t>(c.gotW) * c.gotH * 4);
  }
}

}  // namespace
