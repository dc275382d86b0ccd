// Hand tracking over the stand-in graph with real catalogs and files: the store's points on a turned
// display, the solution's handedness and lost-hand counting, the resource manager's preparation
// (kept cache, the load failure's text, killed writers), and a 1 kHz replay read from the main thread.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameEngine/Modules/Internal/HandTracking/AddressableResourceManager.h"
#include "GameEngine/Modules/Internal/HandTracking/HandTrackingAdjust.h"
#include "GameEngine/Modules/Internal/HandTracking/HandTrackingSettings.h"
#include "GameEngine/Modules/Internal/HandTracking/HandTrackingSolution.h"
#include "GameEngine/Modules/Internal/HandTracking/HandTrackingTypes.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Lua/LuaEnv.h"
#include "Platform/Lua/LuaException.h"
#include "Platform/Text/ArgumentException.h"
#include "Platform/Devices/WebCam.h"
#include "Platform/UI/RawImage.h"
#include "Platform/UI/RectTransform.h"
#include "tests/GameEngine/Modules/Internal/Addressable/Runtime/AssetFixture.h"
#include "tests/Support/HandTracking/ReplayLines.h"

namespace Lumeko::Testing {
namespace {

namespace HT = Engine::HandTracking;
using Modules::HandTracking::AddressableResourceManager;
using Modules::HandTracking::HandTrackingAdjust;
using Modules::HandTracking::HandTrackingSolution;
using Engine::Vector3;

std::string Hand(float x, float y) { return ReplayHand(x, y); }
std::string Line(double t, const std::vector<std::string>& hands, const std::vector<std::string>& labels) {
  return ReplayLine(t, hands, labels) + "\n";
}

HT::Snapshot<HT::NormalizedLandmarkList> Lists(std::vector<std::pair<float, float>> at) {
  auto v = std::make_shared<std::vector<HT::NormalizedLandmarkList>>();
  for (auto [x, y] : at) {
    HT::NormalizedLandmarkList l;
    l.landmark.assign(21, HT::NormalizedLandmark{x, y, 0});
    v->push_back(l);
  }
  return v;
}
HT::Snapshot<HT::ClassificationList> Labels(const std::string& first) {
  return std::make_shared<std::vector<HT::ClassificationList>>(
      std::vector<HT::ClassificationList>{{{{first == "Left" ? 0 : 1, 1.0f, first}}}});
}

class HandTrackingTest : public AssetFixture {
 protected:
  void SetUp() override {
    AssetFixture::SetUp();
    HandTrackingAdjust::ResetForTests();
    HandTrackingSolution::SetLeftHandFront(true);
    Modules::HandTracking::HandTrackingSettings::ResetForTests();
    Engine::SceneManagement::SceneManager::CreateScene("S1");
    Modules::Addressable::AddressablesManager::Initialize();
  }
  void TearDown() override {
    HandTrackingAdjust::ResetForTests();
    AssetFixture::TearDown();
  }
  // A catalog module holding the model files under the default prefix "HandTracking".
  void Catalog(const std::map<std::string, std::string>& modelFiles) {
    std::map<std::string, std::string> files;
    for (auto& [name, text] : modelFiles) files["m.bundle/HandTracking/" + name] = text;
    ASSERT_TRUE(LoadModule(MakeModule("M", files), "M"));
  }
  // A display 200 x 100 (pivot in the middle) at world (10, 20), turned by `degrees`.
  Engine::UI::RawImage& Display(float degrees) {
    auto& go = Engine::GameObject::Create<Engine::RectTransform>("display");
    auto* rt = static_cast<Engine::RectTransform*>(go.transform());
    rt->SetSizeDelta({200, 100});
    rt->SetPosition({10, 20, 0});
    rt->SetEulerAngles({0, 0, degrees});
    return go.AddComponent<Engine::UI::RawImage>();
  }
  std::string Cache(const std::string& name) { return (tmp.Path() / "data" / "Cache" / name).string(); }
};

TEST_F(HandTrackingTest, PointsOnTheDisplay) {
  // Before any event: the sentinel, whatever the index.
  EXPECT_TRUE(HandTrackingAdjust::GetLeftHandPoint(0) == HandTrackingAdjust::kNoPoint);
  EXPECT_TRUE(HandTrackingAdjust::GetRightHandPoint(99) == HandTrackingAdjust::kNoPoint);

  struct Turn {
    float degrees;
    HT::RotationAngle want;
  };
  const Turn turns[] = {{0, HT::RotationAngle::Rotation0},      {89.95f, HT::RotationAngle::Rotation90},
                        {45, HT::RotationAngle::Rotation90},    // keeps the previous turn
                        {180.05f, HT::RotationAngle::Rotation180}, {270, HT::RotationAngle::Rotation270},
                        {0, HT::RotationAngle::Rotation270}};  // 0 is no match either: kept
  for (const Turn& t : turns) {
    Engine::Graphic& d = Display(t.degrees);
    HandTrackingAdjust::Init(&d);
    EXPECT_EQ(HandTrackingAdjust::rotationAngle(), t.want) << t.degrees;
    Engine::Object::DestroyImmediate(d.gameObject());
  }
  HandTrackingAdjust::ResetForTests();

  Engine::Graphic& display = Display(90);
  HandTrackingAdjust::Init(&display);
  auto list = std::make_shared<HT::NormalizedLandmarkList>();
  list->landmark.assign(21, HT::NormalizedLandmark{0.25f, 0.1f, 0.3f});
  HandTrackingAdjust::SetLeftHandPoints(list);
  // Mapped with the turn (90) into the local rectangle (-100..100, -50..50): (-80, -25); then the
  // display's own transform turns it by 90 and moves it to (10, 20): (10 + 25, 20 - 80); z dropped.
  Vector3 p = HandTrackingAdjust::GetLeftHandPoint(0);
  EXPECT_NEAR(p.x, 35, 1e-3);
  EXPECT_NEAR(p.y, -60, 1e-3);
  EXPECT_EQ(p.z, 0);
  EXPECT_TRUE(HandTrackingAdjust::GetRightHandPoint(0) == HandTrackingAdjust::kNoPoint);
  EXPECT_THROW(HandTrackingAdjust::GetLeftHandPoint(21), Engine::ArgumentException);
  EXPECT_THROW(HandTrackingAdjust::GetLeftHandPoint(-1), Engine::ArgumentException);

  // From a script: the same point, and an index outside the list is a script error.
  Modules::HandTracking::RegisterTypes();
  Engine::Lua::LuaEnv env;
  auto r = env.DoString(R"(
    local A = CS.Lumeko.Modules.HandTracking.HandTrackingAdjust
    local p, q = A.GetLeftHandPoint(20), A.GetRightHandPoint(3)
    return string.format("%.1f %.1f %.0f %s", p.x, p.y, q.x, tostring(A.isDetectHand))
  )");
  EXPECT_EQ(r[0].As<std::string>(), "35.0 -60.0 5000 false");
  try {
    env.DoString("CS.Lumeko.Modules.HandTracking.HandTrackingAdjust.GetLeftHandPoint(21)");
    ADD_FAILURE() << "no error";
  } catch (const Engine::Lua::LuaException& e) {
    EXPECT_NE(std::string(e.what()).find("outside the hand's 21 landmarks"), std::string::npos) << e.what();
  }
  env.Dispose();

  // The display gone: the sentinel again.
  Engine::Object::DestroyImmediate(display.gameObject());
  EXPECT_TRUE(HandTrackingAdjust::GetLeftHandPoint(0) == HandTrackingAdjust::kNoPoint);
}

TEST_F(HandTrackingTest, HandednessAndTheLostHand) {
  auto& s = Engine::GameObject::Create("solution").AddComponent<HandTrackingSolution>();
  s.SetEnabled(false);  // driven by hand here: no graph runs
  struct Step {
    const char* why;
    HT::Snapshot<HT::ClassificationList> labels;
    HT::Snapshot<HT::NormalizedLandmarkList> lists;
    float wantLeftX, wantRightX;  // -1: no list
  };
  const Step steps[] = {
      {"one hand, labelled Left", Labels("Left"), Lists({{0.1f, 0}}), 0.1f, -1},
      {"two hands, first Right", Labels("Right"), Lists({{0.2f, 0}, {0.3f, 0}}), 0.3f, 0.2f},
      {"one hand, first Right: the left keeps its list", Labels("Right"), Lists({{0.4f, 0}}), 0.3f, 0.4f},
      {"no handedness list changes nothing", nullptr, Lists({{0.5f, 0}}), 0.3f, 0.5f},
  };
  for (const Step& st : steps) {
    s.JudgeLeftHandFront(st.labels);
    s.SetHandPoints(st.lists);
    auto left = HandTrackingAdjust::leftHandLandmarkList(), right = HandTrackingAdjust::rightHandLandmarkList();
    EXPECT_EQ(left ? left->landmark[0].x : -1, st.wantLeftX) << st.why;
    EXPECT_EQ(right ? right->landmark[0].x : -1, st.wantRightX) << st.why;
    EXPECT_TRUE(HandTrackingAdjust::isDetectHand()) << st.why;
  }

  // The tick that sees the event counts nothing; the 5th silent one after it loses the hand.
  s.UpdateDetectHandState();
  for (int silent = 1; silent <= 5; ++silent) {
    s.UpdateDetectHandState();
    EXPECT_EQ(HandTrackingAdjust::isDetectHand(), silent < 5) << "silent tick " << silent;
  }
  EXPECT_TRUE(HandTrackingAdjust::leftHandLandmarkList());  // the last lists stay readable

  // Exactly 10 events between two ticks look like silence.
  s.SetHandPoints(Lists({{0.6f, 0}}));
  s.UpdateDetectHandState();
  for (int i = 0; i < 10; ++i) s.SetHandPoints(Lists({{0.6f, 0}}));
  s.UpdateDetectHandState();
  EXPECT_EQ(s.handDetectCount(), 1);

  // An event without a list: no hand.
  s.SetHandPoints(nullptr);
  EXPECT_FALSE(HandTrackingAdjust::isDetectHand());

  // Confidences are clamped; the other settings pass through to the graph.
  s.SetMinDetectionConfidence(1.5f);
  s.SetMinTrackingConfidence(-0.2f);
  EXPECT_EQ(s.minDetectionConfidence(), 1.0f);
  EXPECT_EQ(s.minTrackingConfidence(), 0.0f);
  s.SetMaxNumHands(1);
  EXPECT_EQ(s.graphRunner().maxNumHands(), 1);
}

TEST_F(HandTrackingTest, PreparationThroughTheCatalogs) {
  const std::string model = Line(0, {Hand(0.5f, 0.5f)}, {"Left"});
  Catalog({{"hand.bytes", model}});
  AddressableResourceManager m(Modules::HandTracking::HandTrackingSettings::AssetPrefix(), "Cache");
  EXPECT_EQ(AddressableResourceManager::_CachePathRoot, (tmp.Path() / "data" / "Cache").string());
  EXPECT_FALSE(m.IsPrepared("hand.bytes"));
  std::string bytes;
  EXPECT_FALSE(m.GetResourceContents(m.PathToResourceAsFile("any/hand.bytes"), bytes));  // no file yet

  // An existing cache file with overwrite false: neither loaded nor written.
  WriteFile(Cache("hand.bytes"), "old");
  Run(m.PrepareAssetAsync("hand.bytes", "hand.bytes", false));
  EXPECT_EQ(Tests::ReadFileText(Cache("hand.bytes")), "old");
  EXPECT_TRUE(Modules::Addressable::AddressablesManager::assetHandles().empty());
  // With overwrite: loaded through the catalogs and written whole.
  Run(m.PrepareAssetAsync("hand.bytes", "hand.bytes", true));
  EXPECT_EQ(Tests::ReadFileText(Cache("hand.bytes")), model);
  EXPECT_EQ(Modules::Addressable::AddressablesManager::assetHandles().count("HandTracking/hand.bytes"), 1u);
  ASSERT_TRUE(m.GetResourceContents(m.PathToResourceAsFile("models/hand.bytes"), bytes));
  EXPECT_EQ(bytes, model);
  EXPECT_TRUE(m.IsPrepared("hand.bytes"));

  // A model file missing from the catalogs.
  auto missing = m.PrepareAssetAsync("gone.bytes", "gone.bytes", true);
  for (int i = 0; i < 20 && !missing.IsDone(); ++i) Frames(1);
  ASSERT_TRUE(missing.IsFaulted());
  try {
    std::rethrow_exception(missing.Exception());
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Failed to load gone.bytes from HandTracking/gone.bytes");
  }
  EXPECT_FALSE(m.IsPrepared("gone.bytes"));
  // Names that would leave the cache folder.
  EXPECT_THROW(AddressableResourceManager::GetCachePathFor("../escape.bytes"), Engine::ArgumentException);
  EXPECT_FALSE(m.GetResourceContents("/etc/../" + Cache("../../x"), bytes));

  AddressableResourceManager::ClearAllCacheFiles();
  EXPECT_FALSE(fs::exists(tmp.Path() / "data" / "Cache"));
  EXPECT_FALSE(m.GetResourceContents(m.PathToResourceAsFile("hand.bytes"), bytes));
}

// A writer killed at any instant of a preparation leaves no torn model file: the cache holds the whole
// file or none, so a later preparation with overwrite false never keeps a damaged copy.
TEST_F(HandTrackingTest, KilledPreparationsLeaveTheWholeFileOrNone) {
  std::string model;
  for (int i = 0; i < 3000; ++i) model += Line(i / 1000.0, {Hand(0.001f * static_cast<float>(i % 500), 0.5f)}, {"Left"});
  Catalog({{"big.bytes", model}});
  AddressableResourceManager m("HandTracking", "Cache");
  Run(m.PrepareAssetAsync("big.bytes", "big.bytes", true));  // loaded and tracked before the children
  int torn = 0, whole = 0, none = 0;
  for (int round = 0; round < 20; ++round) {
    fs::remove(Cache("big.bytes"));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) {
        auto t = m.PrepareAssetAsync("big.bytes", "big.bytes", true);  // the handle is done: no frame needed
        if (!t.IsDone()) std::_Exit(3);
      }
    }
    ::usleep(1000 + 700 * static_cast<unsigned>(round % 5));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own";
    std::string left = Tests::ReadFileText(Cache("big.bytes"));
    if (!fs::exists(Cache("big.bytes"))) ++none;
    else if (left == model) ++whole;
    else ++torn;
  }
  EXPECT_EQ(torn, 0) << whole << " whole, " << none << " none";
  // The next process's preparation sweeps what the dead writers left.
  pid_t next = ::fork();
  ASSERT_GE(next, 0);
  if (next == 0) {
    auto t = m.PrepareAssetAsync("big.bytes", "big.bytes", false);
    std::_Exit(t.IsDone() && !t.IsFaulted() ? 0 : 4);
  }
  int status = 0;
  ::waitpid(next, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(Tests::ReadFileText(Cache("big.bytes")) == model) << "a kept copy is not the whole file";
  for (const auto& e : fs::directory_iterator(tmp.Path() / "data" / "Cache"))
    EXPECT_FALSE(Engine::Files::IsTemporaryName(e.path().filename().string())) << e.path();
}

// The solution in a scene over a recorded file: handedness sorts the lists, the hands are lost after
// the file's last frame; in a synchronous mode the hands never change.
TEST_F(HandTrackingTest, ReplayedFileDrivesTheStore) {
  Catalog({{"hand_landmarks.bytes", Line(0.0, {Hand(0.1f, 0.1f)}, {"Left"}) +
                                        Line(0.05, {Hand(0.2f, 0.2f), Hand(0.3f, 0.3f)}, {"Right", "Left"})},
           {"sync.bytes", Line(0.0, {Hand(0.7f, 0.7f)}, {"Left"})}});
  Engine::UI::RawImage& display = Display(0);
  auto& s = Engine::GameObject::Create("hands").AddComponent<HandTrackingSolution>();
  s.screen = &display;
  for (int i = 0; i < 400; ++i) {
    Frames(1);
    auto left = HandTrackingAdjust::leftHandLandmarkList();
    if (left && left->landmark[0].x == 0.3f) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(s.isRunning());
  EXPECT_TRUE(fs::exists(Cache("hand_landmarks.bytes")));
  ASSERT_TRUE(HandTrackingAdjust::leftHandLandmarkList());
  ASSERT_TRUE(HandTrackingAdjust::rightHandLandmarkList());
  EXPECT_EQ(HandTrackingAdjust::leftHandLandmarkList()->landmark[0].x, 0.3f);
  EXPECT_EQ(HandTrackingAdjust::rightHandLandmarkList()->landmark[0].x, 0.2f);
  Vector3 p = HandTrackingAdjust::GetLeftHandPoint(0);  // (0.3, 0.3) of 200 x 100 centred at (10, 20)
  EXPECT_NEAR(p.x, 10 - 100 + 60, 1e-3);
  EXPECT_NEAR(p.y, 20 + 50 - 30, 1e-3);
  EXPECT_TRUE(HandTrackingAdjust::isDetectHand());
  Frames(8);
  EXPECT_FALSE(HandTrackingAdjust::isDetectHand());
  Engine::Object::DestroyImmediate(s.gameObject());  // stops the graph

  HandTrackingAdjust::ResetForTests();
  auto& sync = Engine::GameObject::Create("sync").AddComponent<HandTrackingSolution>();
  sync.runningMode = HT::RunningMode::Sync;
  sync.modelFile = "sync.bytes";
  sync.screen = &display;
  Frames(30);
  EXPECT_TRUE(sync.isRunning());
  EXPECT_GT(sync.processedFrames(), 20);
  EXPECT_FALSE(HandTrackingAdjust::leftHandLandmarkList());
  EXPECT_FALSE(HandTrackingAdjust::isDetectHand());
}

// A solution that keeps the frames handed to the graph.
class RecordingSolution : public HandTrackingSolution {
 public:
  std::vector<HT::ImageFrame> frames;

 protected:
  void AddTextureFrameToInputStream(const HT::ImageFrame& frame) override {
    frames.push_back(frame);
    HandTrackingSolution::AddTextureFrameToInputStream(frame);
  }
};

// The runner's own camera (on the first device) plays on the display, one new camera frame a tick;
// a camera set before the run is used as it is; both stop with the component.
TEST_F(HandTrackingTest, TheCameraPlaysOnTheDisplayAndFeedsTheGraph) {
  Catalog({{"hand_landmarks.bytes", Line(0.0, {Hand(0.1f, 0.1f)}, {"Left"})}});
  Engine::Devices::Provider provider;
  provider.cameras = {{"back", false}, {"front", true}};
  Engine::Devices::SetProvider(provider);
  Engine::UI::RawImage& display = Display(0);
  auto& s = Engine::GameObject::Create("hands").AddComponent<RecordingSolution>();
  s.runningMode = HT::RunningMode::Sync;
  s.screen = &display;
  for (int i = 0; i < 200 && s.frames.size() < 5; ++i) Frames(1);
  ASSERT_GE(s.frames.size(), 5u);
  std::shared_ptr<Engine::WebCamTexture> camera = s.webCamTexture;
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->deviceName(), "back");
  EXPECT_TRUE(camera->isPlaying());
  EXPECT_EQ(display.texture(), camera);
  for (std::size_t i = 0; i < s.frames.size(); ++i) {
    EXPECT_EQ(s.frames[i].width, camera->width());
    EXPECT_EQ(s.frames[i].height, camera->height());
    if (i > 0) {
      EXPECT_GT(s.frames[i].timestamp, s.frames[i - 1].timestamp) << "one new camera frame per tick";
    }
  }
  Engine::Object::DestroyImmediate(s.gameObject());
  EXPECT_FALSE(camera->isPlaying());

  auto own = std::make_shared<Engine::WebCamTexture>("front", 320, 240, 15);
  auto& t = Engine::GameObject::Create("hands2").AddComponent<RecordingSolution>();
  t.runningMode = HT::RunningMode::Sync;
  t.screen = &display;
  t.webCamTexture = own;
  for (int i = 0; i < 200 && t.frames.empty(); ++i) Frames(1);
  ASSERT_FALSE(t.frames.empty());
  EXPECT_EQ(t.webCamTexture, own);
  EXPECT_EQ(display.texture(), own);
  EXPECT_EQ(t.frames.front().width, 320);
  Engine::Devices::SetProvider({});
}

TEST_F(HandTrackingTest, MissingModelFileStopsTheRunnerWithAnError) {
  Catalog({{"other.bytes", Line(0, {}, {})}});
  auto& s = Engine::GameObject::Create("hands").AddComponent<HandTrackingSolution>();
  Frames(10);
  EXPECT_FALSE(s.isRunning());
  EXPECT_EQ(CountLog(Engine::LogType::Error, "Failed to load hand_landmarks.bytes from HandTracking/hand_landmarks.bytes"), 1u);
}

// A 1 kHz replay while the main thread reads for a second: every list read carries one frame's stamp
// on all its points (a torn list would mix stamps), and stamps never go back.
TEST_F(HandTrackingTest, FastReplayReadWhileWritten) {
  std::string model;
  for (int i = 1; i <= 1200; ++i) model += Line(i / 1000.0, {Hand(static_cast<float>(i) / 2048.0f, 0.5f)}, {"Left"});
  Catalog({{"hand_landmarks.bytes", model}});
  Engine::UI::RawImage& display = Display(0);
  auto& s = Engine::GameObject::Create("hands").AddComponent<HandTrackingSolution>();
  s.screen = &display;
  // The smallest camera: the main thread's frames stay cheap (the sanitizer build fills every pixel
  // slowly), so the reads keep pace with the replay.
  s.webCamTexture = std::make_shared<Engine::WebCamTexture>("", 16, 16);
  for (int i = 0; i < 200 && !s.isRunning(); ++i) Frames(1);
  ASSERT_TRUE(s.isRunning());
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  float last = -1;
  std::size_t reads = 0, changes = 0, mixed = 0;
  while (std::chrono::steady_clock::now() < until) {
    if (auto l = HandTrackingAdjust::leftHandLandmarkList()) {
      float stamp = l->landmark[0].x;
      for (const auto& p : l->landmark) mixed += p.x != stamp;
      EXPECT_GE(stamp, last);
      changes += stamp != last;
      last = stamp;
      Vector3 w = HandTrackingAdjust::GetLeftHandPoint(20);
      EXPECT_TRUE(std::isfinite(w.x));
      ++reads;
    }
    if (reads % 64 == 0) Frames(1);
  }
  EXPECT_EQ(mixed, 0u);
  EXPECT_GT(changes, 200u) << reads << " reads";
  Engine::Object::DestroyImmediate(s.gameObject());
}

}  // namespace
}  // namespace Lumeko::Testing
