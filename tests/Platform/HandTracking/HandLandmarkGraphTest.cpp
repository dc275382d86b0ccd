// The stand-in graph: the recorded-frame format (a table of damaged lines, each with its reason), the
// point mapping for every turn and the mirror, the asynchronous events at their times, the
// synchronous fetches (never a hang), and a model file the hooks cannot read.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/HandTracking/HandLandmarkGraph.h"
#include "Platform/HandTracking/ImageMapping.h"
#include "Platform/HandTracking/LandmarkReplay.h"
#include "Platform/Log/Debug.h"
#include "tests/Support/HandTracking/ReplayLines.h"

namespace {

using namespace Engine::HandTracking;

std::string Hand(float x, float y) { return Lumeko::Testing::ReplayHand(x, y); }
std::string Line(double t, const std::vector<std::string>& hands, const std::vector<std::string>& labels) {
  return Lumeko::Testing::ReplayLine(t, hands, labels);
}

// The model file from memory, through the same two hooks a real manager gives.
class MemoryResources : public ResourceManager {
 public:
  // Keyed by the bare asset name, without the "mem/" prefix that PathToResourceAsFile puts in
  // front.
  std::map<std::string, std::string> files;
  // Each path passed to GetResourceContents, hits and misses alike, so a test can check which path
  // was asked for and how often.
  std::vector<std::string> asked;
  Engine::Async::Task<> PrepareAssetAsync(std::string, std::string, bool) override { co_return; }
  bool IsPrepared(const std::string& name) const override { return files.count(name) > 0; }
  std::string PathToResourceAsFile(const std::string& assetPath) override { return "mem/" + GetAssetNameFromPath(assetPath); }
  bool GetResourceContents(const std::string& path, std::string& destination) override {
    asked.push_back(path);
    // Drops the four characters of "mem/" to get back to the key: "mem/hands.bytes" looks up
    // "hands.bytes". A path shorter than four characters would make substr throw
    // std::out_of_range.
    auto it = files.find(path.substr(4));
    // A miss leaves destination as it was and reports false, which is how the "missing.bytes" case
    // reaches the graph's failure path.
    if (it == files.end()) return false;
    destination = it->second;
    return true;
  }
};

TEST(LandmarkReplay, ReadsFramesAndStopsAtTheFirstDamagedLine) {
  const std::string good = Line(0.5, {Hand(0.1f, 0.2f)}, {"Left"});
  std::string error;
  // Three frames come out of this text. The carriage return, the empty line and the line of blanks
  // add no frame and no error, and the unknown "extra" key is skipped together with its nested
  // array, booleans and null.
  auto frames = LandmarkReplay::Parse(Line(0, {}, {}) + "\r\n\n  \n" + good + "\n" +
                                          R"({"t": 0.75, "extra": {"a": [1, true, null, "x"]}, "hands": [], "handedness": []})",
                                      error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_TRUE(frames[0].hands.empty());
  ASSERT_EQ(frames[1].hands.size(), 1u);
  EXPECT_EQ(frames[1].hands[0].landmark.size(), 21u);
  EXPECT_FLOAT_EQ(frames[1].hands[0].landmark[20].z, 0.2f);
  EXPECT_EQ(frames[1].handedness[0], "Left");
  EXPECT_EQ(frames[2].t, 0.75);

  // Cuts at the comma before the last point and closes the hand again, so 21 points become 20
  // while the JSON stays well formed. Only the count of points is wrong.
  const std::string twenty = Hand(0, 0).substr(0, Hand(0, 0).rfind(",[")) + "]";
  struct Case {
    const char* why;
    std::string line;
    const char* fragment;
  };
  // The fragment is searched for in the error text, so rewording a parser message means changing
  // this table too. The number cases fail at different limits: 1e999 does not fit a double, 1e12
  // does but is refused as a time, and 1e39 fits a double but not a float.
  const Case cases[] = {
      {"not JSON", "hello", "'{' expected"},
      {"not an object", "[1, 2]", "'{' expected"},
      {"no time", R"({"hands": [], "handedness": []})", "no \"t\""},
      {"no hands", R"({"t": 1, "handedness": []})", "no \"hands\""},
      {"no labels", R"({"t": 1, "hands": []})", "no \"handedness\""},
      {"a text for the time", R"({"t": "1", "hands": [], "handedness": []})", "a number expected"},
      {"a negative time", R"({"t": -1, "hands": [], "handedness": []})", "negative"},
      {"a time out of range", R"({"t": 1e999, "hands": [], "handedness": []})", "out of range"},
      {"a time beyond the clock", R"({"t": 1e12, "hands": [], "handedness": []})", "out of range"},
      {"a coordinate beyond a float", "{\"t\": 1, \"hands\": [[[1e39, 2, 3]]], \"handedness\": [\"Left\"]}", "out of range"},
      {"20 points", "{\"t\": 1, \"hands\": [" + twenty + "], \"handedness\": [\"Left\"]}", "20 points"},
      {"a point of two numbers", R"({"t": 1, "hands": [[[1, 2]]], "handedness": ["Left"]})", "',' expected"},
      {"a text coordinate", R"({"t": 1, "hands": [[["a", 2, 3]]], "handedness": ["Left"]})", "a number expected"},
      {"a label missing", Line(1, {Hand(0, 0), Hand(1, 1)}, {"Left"}), "one label per hand"},
      {"a label that is no text", R"({"t": 1, "hands": [], "handedness": [1]})", "a text expected"},
      {"text after the object", Line(1, {}, {}) + " x", "text after the object"},
      {"an unfinished text", R"({"t": 1, "hands": [], "handedness": ["Left)", "unfinished"},
      {"cut in the middle", good.substr(0, good.size() / 2), "expected"},
  };
  for (const Case& c : cases) {
    // The damaged line sits between two good ones. Exactly one frame shows both that the frames
    // before the damage are kept and that reading does not resume after it.
    frames = LandmarkReplay::Parse(good + "\n" + c.line + "\n" + good, error);
    EXPECT_EQ(frames.size(), 1u) << c.why;
    // rfind with start 0 can match only at the beginning, so this is a prefix test. Lines are
    // counted from 1.
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << c.why << ": " << error;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.why << ": " << error;
  }
  // Both lines are valid alone; only the step from 1 back to 0.5 is refused, and the first frame
  // is still kept.
  frames = LandmarkReplay::Parse(Line(1, {}, {}) + "\n" + Line(0.5, {}, {}), error);
  EXPECT_EQ(frames.size(), 1u);
  EXPECT_NE(error.find("back in time"), std::string::npos);
}

TEST(ImageMapping, FourTurnsAndTheMirror) {
  const Engine::Rect rect(-100, -50, 200, 100);  // x -100..100, y -50..50 (y up)
  struct Case {
    RotationAngle rotation;
    bool mirrored;
    float x, y;
    float wantX, wantY;
  };
  // The image's top-left corner (0, 0) and a point a quarter across, a tenth down.
  const Case cases[] = {
      {RotationAngle::Rotation0, false, 0, 0, -100, 50},       {RotationAngle::Rotation0, false, 0.25f, 0.1f, -50, 40},
      {RotationAngle::Rotation90, false, 0, 0, -100, -50},     {RotationAngle::Rotation90, false, 0.25f, 0.1f, -80, -25},
      {RotationAngle::Rotation180, false, 0, 0, 100, -50},     {RotationAngle::Rotation180, false, 0.25f, 0.1f, 50, -40},
      {RotationAngle::Rotation270, false, 0, 0, 100, 50},      {RotationAngle::Rotation270, false, 0.25f, 0.1f, 80, 25},
      {RotationAngle::Rotation0, true, 0, 0, 100, 50},         {RotationAngle::Rotation0, true, 0.25f, 0.1f, 50, 40},
      {RotationAngle::Rotation90, true, 0.25f, 0.1f, -80, 25}, {RotationAngle::Rotation180, true, 0.25f, 0.1f, -50, -40},
  };
  // The mirror turns x into 1 - x before the rotation is applied. For (0.25, 0.1) at Rotation90
  // the image's y gives the point's x, -100 + 0.1 * 200 = -80, and the image's x gives its y, -50
  // + 0.25 * 100 = -25. Mirrored, 0.75 replaces 0.25 and y becomes -50 + 75 = 25.
  for (const Case& c : cases) {
    Engine::Vector3 p = ImageMapping::NormalizedToPoint(rect, c.x, c.y, 0.5f, c.rotation, c.mirrored);
    EXPECT_NEAR(p.x, c.wantX, 1e-4) << static_cast<int>(c.rotation) << " mirrored " << c.mirrored;
    EXPECT_NEAR(p.y, c.wantY, 1e-4) << static_cast<int>(c.rotation) << " mirrored " << c.mirrored;
    // 0.5 * 200 = 100 for every turn, also for those that swap the axes: depth neither follows the
    // height nor changes sign with the mirror.
    EXPECT_NEAR(p.z, 100, 1e-4);  // z at the rectangle width's scale
  }
}

class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink holds this fixture's address, so TearDown has to replace it before the fixture is
    // destroyed. The lock lets a message arrive from another thread while Logged reads the list.
    Engine::Debug::SetSink([this](const Engine::LogEntry& e) {
      std::lock_guard lock(mutex);
      log.push_back(e.message);
    });
  }
  void TearDown() override { Engine::Debug::SetSink({}); }
  bool Logged(const std::string& fragment) {
    std::lock_guard lock(mutex);
    for (auto& l : log)
      if (l.find(fragment) != std::string::npos) return true;
    return false;
  }
  std::mutex mutex;
  std::vector<std::string> log;
  MemoryResources resources;
};

TEST_F(GraphTest, AsynchronousEventsAtTheirTimesInOrderCutToMaxNumHands) {
  resources.files["hands.bytes"] = Line(0.0, {Hand(0.1f, 0.1f), Hand(0.2f, 0.2f), Hand(0.3f, 0.3f)}, {"Right", "Left", "Left"}) +
                                   "\n" + Line(0.08, {}, {}) + "\n" + Line(0.16, {Hand(0.4f, 0.5f)}, {"Left"}) + "\n";
  HandLandmarkGraph graph;
  // The first recorded frame has three hands, so a limit of 2 must shorten every one of its five
  // outputs.
  graph.SetMaxNumHands(2);
  std::mutex m;
  std::vector<std::string> events;
  std::vector<double> landmarkTimes;
  auto start = std::chrono::steady_clock::now();
  // Takes the lock itself and frees it on return. A null list and an empty one are both noted as
  // 0.
  auto note = [&](const std::string& what, std::size_t n) {
    std::lock_guard lock(m);
    events.push_back(what + std::to_string(n));
  };
  graph.OnPalmDetectionsOutput([&](const Snapshot<Detection>& l) { note("palm", l ? l->size() : 0); });
  graph.OnHandRectsFromPalmDetectionsOutput([&](const Snapshot<NormalizedRect>& l) { note("palmRect", l ? l->size() : 0); });
  graph.OnHandednessOutput([&](const Snapshot<ClassificationList>& l) { note("handedness", l ? l->size() : 0); });
  graph.OnHandLandmarksOutput([&](const Snapshot<NormalizedLandmarkList>& l) {
    note("landmarks", l ? l->size() : 0);
    // Locked only after note has returned, because std::mutex is not recursive and holding it
    // across that call would deadlock.
    std::lock_guard lock(m);
    landmarkTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  });
  graph.OnHandRectsFromLandmarksOutput([&](const Snapshot<NormalizedRect>& l) { note("rect", l ? l->size() : 0); });
  ASSERT_TRUE(graph.Initialize(RunningMode::Async, resources, "models/hands.bytes"));
  // One read in all, with the folder of the asset path gone and the hook's own prefix in its
  // place.
  EXPECT_EQ(resources.asked, std::vector<std::string>{"mem/hands.bytes"});
  // Set again so that loading the file does not count towards the event times. It has to come
  // before StartRun, since the landmarks handler reads start without a lock.
  start = std::chrono::steady_clock::now();
  graph.StartRun();
  // Waits for about a second at the least before giving up, and leaves as soon as the third
  // landmarks event is in. A run that stalls therefore ends in failed expectations instead of a
  // hang.
  for (int i = 0; i < 200; ++i) {
    {
      std::lock_guard lock(m);
      if (landmarkTimes.size() == 3) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The handlers refer to locals declared after the graph, which are destroyed before it, so the
  // run has to end here. The wait can also break off between "landmarks1" and "rect1", and the
  // list below needs both: a frame that has begun must be finished.
  graph.Stop();
  std::lock_guard lock(m);
  EXPECT_EQ(events, (std::vector<std::string>{"palm2", "palmRect2", "handedness2", "landmarks2", "rect2",  // cut to 2
                                               "palm0", "palmRect0", "handedness0", "landmarks0", "rect0",  // no hands: no list
                                               "palm1", "palmRect1", "handedness1", "landmarks1", "rect1"}));
  ASSERT_EQ(landmarkTimes.size(), 3u);
  // Only lower bounds: an event may come late on a busy machine but must not come early.
  EXPECT_GE(landmarkTimes[1], 0.08);
  EXPECT_GE(landmarkTimes[2], 0.16);
}

TEST_F(GraphTest, SynchronousFetchesGiveTheFrameDueAndNeverHang) {
  resources.files["hands.bytes"] = Line(0.0, {Hand(0.1f, 0.1f)}, {"Left"}) + "\n" + Line(0.05, {}, {});
  HandLandmarkGraph graph;
  HandOutputs out;
  EXPECT_TRUE(graph.GetNext().handLandmarks == nullptr);  // not started: at once, empty
  ASSERT_TRUE(graph.Initialize(RunningMode::Sync, resources, "hands.bytes"));
  graph.StartRun();
  // Starting alone yields nothing; an output becomes available only after a texture frame is
  // handed in.
  EXPECT_FALSE(graph.TryGetNext(out));
  graph.AddTextureFrameToInputStream({});
  ASSERT_TRUE(graph.TryGetNext(out));
  ASSERT_TRUE(out.handLandmarks);
  EXPECT_EQ(out.handLandmarks->size(), 1u);
  ASSERT_TRUE(out.handedness);
  EXPECT_EQ(out.handedness->at(0).classification.at(0).label, "Left");
  // Stays null even though this frame has a hand.
  EXPECT_FALSE(out.handWorldLandmarks);
  // 60 ms is past the second frame's time of 0.05 s, so the next texture frame is answered with
  // the recording's empty frame.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  graph.AddTextureFrameToInputStream({});
  EXPECT_FALSE(graph.GetNext().handLandmarks);  // the frame due now has no hands
  EXPECT_EQ(graph.framesHandedOver(), 2u);

  // A blocked fetch wakes when the graph stops.
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    graph.Stop();
  });
  // No texture frame is waiting, so only Stop can end this call. EXPECT is used because an ASSERT
  // would return past the join, and destroying a joinable std::thread ends the process.
  EXPECT_FALSE(graph.GetNext().handLandmarks);
  stopper.join();
}

TEST_F(GraphTest, ModelFileTheHooksCannotReadOrThatIsDamaged) {
  HandLandmarkGraph graph;
  EXPECT_FALSE(graph.Initialize(RunningMode::Async, resources, "missing.bytes"));
  EXPECT_TRUE(Logged("could not be read"));
  resources.files["bad.bytes"] = Line(0, {}, {}) + "\n{oops\n" + Line(1, {}, {});
  // Damage is not a failure to load: Initialize succeeds with the one frame before the bad line
  // and logs where reading stopped. The same graph can be initialized again after the failed
  // attempt above.
  ASSERT_TRUE(graph.Initialize(RunningMode::Async, resources, "bad.bytes"));
  EXPECT_EQ(graph.recordedFrames(), 1u);
  EXPECT_TRUE(Logged("line 2"));
}

}  // namespace
