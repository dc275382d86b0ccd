// The scene component that runs the hand-landmark graph: keeps the latest landmark list of each hand
// in HandTrackingAdjust, decides which list is the left hand, and declares the hand lost after
// handDetectAllCount silent ticks.
//
// In the asynchronous mode SetHandPoints and JudgeLeftHandFront run on the graph's own thread; they
// write the store and the counters (atomics, each written whole) with no lock while the main thread
// reads and runs UpdateDetectHandState once per processed frame. The synchronous modes fetch the
// graph's outputs each tick and keep none of them, so they never update the hands.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "Platform/HandTracking/HandTrackingRunner.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::Modules::HandTracking {

class HandTrackingSolution : public Engine::HandTracking::HandTrackingRunner {
 public:
  int handDetectAllCount = 5;

  int modelComplexity() const { return graphRunner().modelComplexity(); }
  void SetModelComplexity(int v) { graphRunner().SetModelComplexity(v); }
  int maxNumHands() const { return graphRunner().maxNumHands(); }
  void SetMaxNumHands(int v) { graphRunner().SetMaxNumHands(v); }
  float minDetectionConfidence() const { return graphRunner().minDetectionConfidence(); }
  void SetMinDetectionConfidence(float v);  // clamped to [0, 1]
  float minTrackingConfidence() const { return graphRunner().minTrackingConfidence(); }
  void SetMinTrackingConfidence(float v);   // clamped to [0, 1]

  // The graph's event handlers.
  void SetHandPoints(const Engine::HandTracking::Snapshot<Engine::HandTracking::NormalizedLandmarkList>& lists);
  void JudgeLeftHandFront(const Engine::HandTracking::Snapshot<Engine::HandTracking::ClassificationList>& lists);
  // Once per processed frame, on the main thread.
  void UpdateDetectHandState();

  static bool isLeftHandFront() { return _isLeftHandFront.load(); }
  static void SetLeftHandFront(bool v) { _isLeftHandFront.store(v); }
  int handDetectCount() const { return _handDetectCount.load(); }

 protected:
  std::shared_ptr<Engine::HandTracking::ResourceManager> CreateResourceManager() override;
  void OnStartRun() override;
  Engine::Routine WaitForNextValue() override;

 private:
  std::atomic<int> _handDetectCount{0};
  std::atomic<int> _handDetectCountTemp1{0};  // landmark events, modulo 10
  const int _handDetectCountTemp2 = 0;
  static inline std::atomic<bool> _isLeftHandFront{true};
};
LUMEKO_REFLECTABLE(HandTrackingSolution);

}  // namespace Lumeko::Modules::HandTracking
