// The hand-landmark graph's stand-in: no camera and no model, it replays recorded frames (the "model
// file", LandmarkReplay.h) read through the resource manager's path and contents hooks.
//
// Asynchronous mode: from StartRun, a thread of the graph's own raises the five events of each
// recorded frame at its time: palm detections, hand rectangles from them, handedness, hand landmarks,
// hand rectangles from landmarks (a frame without hands raises them with no list). Frames handed over
// are counted; their pixels are not read.
// Synchronous modes: each frame handed over gives one set of outputs, those of the recorded frame due
// at that moment (the last whose time has come), fetched by TryGetNext or the blocking GetNext.
//
// Invariants:
//  - Every list is an immutable snapshot made once per recorded frame, cut to maxNumHands.
//  - Handlers are added before StartRun; one that throws is logged and the others still run.
//  - Stop (and the destructor) ends the replay thread and wakes a blocked GetNext; never called from a
//    handler for the graph's own destruction. Everything else is main-thread only.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/HandTracking/HandPackets.h"
#include "Platform/HandTracking/ImageFrame.h"
#include "Platform/HandTracking/LandmarkReplay.h"
#include "Platform/HandTracking/ResourceManager.h"
#include "Platform/HandTracking/RunningMode.h"

namespace Engine::HandTracking {

class HandLandmarkGraph {
 public:
  template <class T>
  using Handler = std::function<void(const Snapshot<T>&)>;

  HandLandmarkGraph() = default;
  ~HandLandmarkGraph();
  HandLandmarkGraph(const HandLandmarkGraph&) = delete;
  HandLandmarkGraph& operator=(const HandLandmarkGraph&) = delete;

  // The graph's settings; maxNumHands cuts the hands of every frame given after it is set.
  int modelComplexity() const { return modelComplexity_; }
  void SetModelComplexity(int v) { modelComplexity_ = v; }
  int maxNumHands() const { return maxNumHands_; }
  void SetMaxNumHands(int v) { maxNumHands_ = v; }
  float minDetectionConfidence() const { return minDetectionConfidence_; }
  void SetMinDetectionConfidence(float v) { minDetectionConfidence_ = v; }
  float minTrackingConfidence() const { return minTrackingConfidence_; }
  void SetMinTrackingConfidence(float v) { minTrackingConfidence_ = v; }

  void OnPalmDetectionsOutput(Handler<Detection> h);
  void OnHandRectsFromPalmDetectionsOutput(Handler<NormalizedRect> h);
  void OnHandLandmarksOutput(Handler<NormalizedLandmarkList> h);
  void OnHandRectsFromLandmarksOutput(Handler<NormalizedRect> h);
  void OnHandednessOutput(Handler<ClassificationList> h);

  // Reads `modelFile` through the hooks. False, with an error logged, when it cannot be read; a
  // malformed line is logged and the replay ends before it.
  bool Initialize(RunningMode mode, ResourceManager& resources, const std::string& modelFile);
  void StartRun();
  void AddTextureFrameToInputStream(const ImageFrame& frame);
  bool TryGetNext(HandOutputs& outputs);
  // The next outputs, waiting for them; empty ones once the graph is stopped.
  HandOutputs GetNext();
  void Stop();

  RunningMode runningMode() const { return mode_; }
  bool isRunning() const { return running_; }
  std::size_t recordedFrames() const { return frames_.size(); }
  std::size_t framesHandedOver() const { return handedOver_; }

 private:
  HandOutputs OutputsOf(const ReplayFrame* frame) const;
  void Replay();
  void Raise(const HandOutputs& o);

  RunningMode mode_ = RunningMode::Async;
  std::vector<ReplayFrame> frames_;
  std::atomic<int> modelComplexity_{1};
  std::atomic<int> maxNumHands_{2};
  std::atomic<float> minDetectionConfidence_{0.5f};
  std::atomic<float> minTrackingConfidence_{0.5f};

  std::vector<Handler<Detection>> palmDetections_;
  std::vector<Handler<NormalizedRect>> palmRects_;
  std::vector<Handler<NormalizedLandmarkList>> landmarks_;
  std::vector<Handler<NormalizedRect>> landmarkRects_;
  std::vector<Handler<ClassificationList>> handedness_;

  std::atomic<bool> running_{false};
  std::chrono::steady_clock::time_point start_;
  std::size_t handedOver_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::deque<HandOutputs> queue_;  // synchronous outputs not fetched yet
  std::thread thread_;
};

}  // namespace Engine::HandTracking
