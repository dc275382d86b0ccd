// The base of a scene component that runs the hand-landmark graph: its running mode (0 asynchronous,
// 1 synchronous without blocking, 2 blocking), its display (the camera image on screen, a graphic with
// its rectangle transform) and its image source.
//
// On its first frame it runs, as a routine: the resource manager made by CreateResourceManager
// prepares the model file; the graph reads it through the manager's hooks; the start hook OnStartRun
// runs once (where handlers subscribe to the graph's events); the graph starts; then, every frame, the current camera frame (a blank one without a
// source) goes to the hand-over hook and the per-tick wait WaitForNextValue runs before the next frame.
// A failure on the way is logged and the runner stops. The graph stops when the component goes.
#pragma once

#include <memory>
#include <string>

#include "Platform/Core/Handle.h"
#include "Platform/Core/Routine.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/HandTracking/HandLandmarkGraph.h"
#include "Platform/HandTracking/ImageSource.h"
#include "Platform/HandTracking/ResourceManager.h"
#include "Platform/HandTracking/RunningMode.h"
#include "Platform/UI/Graphic.h"

namespace Engine::HandTracking {

class HandTrackingRunner : public ScriptBehaviour {
 public:
  RunningMode runningMode = RunningMode::Async;
  Handle<Graphic> screen;
  std::string modelFile = "hand_landmarks.bytes";
  bool overwriteModelFile = false;
  std::shared_ptr<ImageSource> imageSource;

  HandLandmarkGraph& graphRunner() { return graph_; }
  const HandLandmarkGraph& graphRunner() const { return graph_; }
  bool isRunning() const { return graph_.isRunning(); }
  // Processed frames (hand-overs followed by their per-tick wait) since the graph started.
  long long processedFrames() const { return processed_; }

 protected:
  void Start() override;
  void OnDestroy() override;

  // The manager that prepares and reads the model file; null stops the runner with an error.
  virtual std::shared_ptr<ResourceManager> CreateResourceManager() { return nullptr; }
  virtual void OnStartRun() {}
  virtual void AddTextureFrameToInputStream(const ImageFrame& frame) { graph_.AddTextureFrameToInputStream(frame); }
  virtual Routine WaitForNextValue();

  std::shared_ptr<ResourceManager> resourceManager_;

 private:
  Routine Run();
  HandLandmarkGraph graph_;
  long long processed_ = 0;
};

}  // namespace Engine::HandTracking
