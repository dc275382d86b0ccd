/*
 * Runs hand tracking for a camera display and feeds its results to HandTrackingAdjust. At the
 * start it hands over the display and, in asynchronous mode, subscribes to the graph: handedness
 * events decide which side comes first, and landmark events store the lists by that decision and
 * advance a counter. WaitForNextValue ends with UpdateDetectHandState, which compares the counter
 * with a mark and drops the detection flag after enough ticks without an event. Events may arrive
 * on another thread than the ticks, so the decision and the counter are atomics.
 */
#include "GameEngine/Modules/Internal/HandTracking/HandTrackingSolution.h"

#include <algorithm>

#include "GameEngine/Modules/Internal/HandTracking/AddressableResourceManager.h"
#include "GameEngine/Modules/Internal/HandTracking/HandTrackingAdjust.h"
#include "GameEngine/Modules/Internal/HandTracking/HandTrackingSettings.h"
#include "Platform/Core/Registration/ComponentTypes.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Modules::HandTracking {

namespace HT = Engine::HandTracking;

// Values outside 0 to 1 are pulled to the nearer end, so 1.3 becomes 1.
void HandTrackingSolution::SetMinDetectionConfidence(float v) { graphRunner().SetMinDetectionConfidence(std::clamp(v, 0.0f, 1.0f)); }
void HandTrackingSolution::SetMinTrackingConfidence(float v) { graphRunner().SetMinTrackingConfidence(std::clamp(v, 0.0f, 1.0f)); }

std::shared_ptr<HT::ResourceManager> HandTrackingSolution::CreateResourceManager() {
  // Constructing the manager also sets its static prefix and cache root.
  return std::make_shared<AddressableResourceManager>(HandTrackingSettings::AssetPrefix(), "Cache");
}

void HandTrackingSolution::OnStartRun() {
  // Done before subscribing, so the display and its rotation are in place when the first landmarks
  // arrive.
  HandTrackingAdjust::Init(screen.Get());
  // The mode is read here at the start of a run: switching to Async later adds no listeners until
  // the next start.
  if (runningMode != HT::RunningMode::Async) return;
  // All five are subscribed; two act.
  HT::HandLandmarkGraph& g = graphRunner();
  g.OnPalmDetectionsOutput([](const HT::Snapshot<HT::Detection>&) {});
  g.OnHandRectsFromPalmDetectionsOutput([](const HT::Snapshot<HT::NormalizedRect>&) {});
  // This listener and the handedness one capture this, so the component has to stay alive as long
  // as the graph can call them.
  g.OnHandLandmarksOutput([this](const HT::Snapshot<HT::NormalizedLandmarkList>& l) { SetHandPoints(l); });
  g.OnHandRectsFromLandmarksOutput([](const HT::Snapshot<HT::NormalizedRect>&) {});
  g.OnHandednessOutput([this](const HT::Snapshot<HT::ClassificationList>& l) { JudgeLeftHandFront(l); });
}

void HandTrackingSolution::SetHandPoints(const HT::Snapshot<HT::NormalizedLandmarkList>& lists) {
  // An event without hands drops the flag at once instead of waiting for silent ticks.
  if (!lists || lists->empty()) {
    HandTrackingAdjust::SetDetectHand(false);
    return;
  }
  // Each hand's list shares the event's snapshot.
  auto hand = [&](std::size_t i) { return HandTrackingAdjust::LandmarkList(lists, &(*lists)[i]); };
  // Read once so that both hands of an event are sorted by the same verdict, even if a handedness
  // event changes it meanwhile. With the left hand in front, entry 0 goes left and entry 1 right;
  // further entries are ignored.
  const bool leftFront = _isLeftHandFront.load();
  if (leftFront) HandTrackingAdjust::SetLeftHandPoints(hand(0));
  else HandTrackingAdjust::SetRightHandPoints(hand(0));
  if (lists->size() > 1) {
    if (leftFront) HandTrackingAdjust::SetRightHandPoints(hand(1));
    else HandTrackingAdjust::SetLeftHandPoints(hand(1));
  }
  _handDetectCount = 0;
  // Raised after the lists are stored, so a reader that sees the flag go up already finds this
  // event's hands.
  HandTrackingAdjust::SetDetectHand(true);
  _handDetectCountTemp1 = (_handDetectCountTemp1.load() + 1) % 10;
}

// Only the first hand's first label counts: anything but "Left" means the right hand is in front,
// and an empty event keeps the last verdict.
void HandTrackingSolution::JudgeLeftHandFront(const HT::Snapshot<HT::ClassificationList>& lists) {
  if (!lists || lists->empty() || lists->front().classification.empty()) return;
  _isLeftHandFront = lists->front().classification.front().label == "Left";
}

// With handDetectAllCount 3, the third silent tick in a row clears the flag; a landmark event in
// between sets the count back to 0.
void HandTrackingSolution::UpdateDetectHandState() {
  if (!HandTrackingAdjust::isDetectHand()) return;
  if (_handDetectCountTemp1.load() == _handDetectCountTemp2) {
    // No landmark event since the last tick (or exactly 10, which look the same).
    if (++_handDetectCount >= handDetectAllCount) HandTrackingAdjust::SetDetectHand(false);
  }
  // Moves the counter back to the mark so that the next tick sees only newer events: with mark 0,
  // two events make it 2 and this line makes it 0 again.
  _handDetectCountTemp1 = _handDetectCountTemp2;
}

// Async neither polls nor waits here, as its listeners deliver the results. The silence check runs
// once per pass through this routine, so handDetectAllCount counts passes, not frames.
Engine::Routine HandTrackingSolution::WaitForNextValue() {
  HT::HandLandmarkGraph& g = graphRunner();
  if (runningMode == HT::RunningMode::NonBlockingSync) {
    HT::HandOutputs outputs;
    while (!g.TryGetNext(outputs)) co_yield Engine::Wait::NextFrame;
  } else if (runningMode == HT::RunningMode::Sync) {
    (void)g.GetNext();
  }
  UpdateDetectHandState();
}

LUMEKO_REFLECT(HandTrackingSolution) {
  r.Name("Lumeko.Modules.HandTracking.HandTrackingSolution");
  Engine::ComponentConstructor(r);
  r.Field("runningMode", &HandTrackingSolution::runningMode);
  r.Field("modelFile", &HandTrackingSolution::modelFile);
  r.Field("overwriteModelFile", &HandTrackingSolution::overwriteModelFile);
  // Setting the screen changes only the handle here; HandTrackingAdjust receives it at the next
  // OnStartRun.
  r.Property("screen", [](const HandTrackingSolution& s) { return s.screen.Get(); },
             [](HandTrackingSolution& s, Engine::UI::RawImage* g) { s.screen = g; });
  r.Field("webCamTexture", &HandTrackingSolution::webCamTexture);
  r.Field("handDetectAllCount", &HandTrackingSolution::handDetectAllCount);
  r.Property("modelComplexity", &HandTrackingSolution::modelComplexity, &HandTrackingSolution::SetModelComplexity);
  r.Property("maxNumHands", &HandTrackingSolution::maxNumHands, &HandTrackingSolution::SetMaxNumHands);
  r.Property("minDetectionConfidence", &HandTrackingSolution::minDetectionConfidence,
             &HandTrackingSolution::SetMinDetectionConfidence);
  r.Property("minTrackingConfidence", &HandTrackingSolution::minTrackingConfidence,
             &HandTrackingSolution::SetMinTrackingConfidence);
  // Scripts hand lists over by copy; each becomes one snapshot.
  r.Method("SetHandPoints", [](HandTrackingSolution& s, std::vector<HT::NormalizedLandmarkList> lists) {
     // Wrapped as a snapshot so that a script's lists take the same path as the graph's events,
     // counter and flag included.
     s.SetHandPoints(std::make_shared<const std::vector<HT::NormalizedLandmarkList>>(std::move(lists)));
   }).Names("lists");
  r.Method("JudgeLeftHandFront", [](HandTrackingSolution& s, std::vector<HT::ClassificationList> lists) {
     s.JudgeLeftHandFront(std::make_shared<const std::vector<HT::ClassificationList>>(std::move(lists)));
   }).Names("lists");
  r.Method("UpdateDetectHandState", &HandTrackingSolution::UpdateDetectHandState);
}

}  // namespace Lumeko::Modules::HandTracking
