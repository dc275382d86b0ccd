// The base of a scene component that runs the hand-landmark graph: its running mode (0 asynchronous,
// 1 synchronous without blocking, 2 blocking), its display (a raw image with its rectangle transform,
// showing the camera) and its camera (the web camera's stand-in: its pixels are not read).
//
// On its first frame it runs, as a routine: the resource manager made by CreateResourceManager
// prepares the model file; the graph reads it through the manager's hooks; the start hook OnStartRun
// runs once (where handlers subscribe to the graph's events); the graph starts; the camera plays on
// the display (the runner's own on the first camera device unless one was set); then, every frame, the
// camera's next frame goes to the hand-over hook and the per-tick wait WaitForNextValue runs before the
// next frame. A failure on the way is logged and the runner stops. The graph and the camera stop when
// the component goes.
#pragma once

#include <memory>
#include <string>

#include "Platform/Core/Handle.h"
#include "Platform/Core/Routine.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/HandTracking/HandLandmarkGraph.h"
#include "Platform/Devices/WebCam.h"
#include "Platform/HandTracking/ImageFrame.h"
#include "Platform/HandTracking/ResourceManager.h"
#include "Platform/HandTracking/RunningMode.h"
#include "Platform/UI/RawImage.h"

namespace Engine::HandTracking {

class HandTrackingRunner : public ScriptBehaviour {
 public:
  RunningMode runningMode = RunningMode::Async;
  Handle<UI::RawImage> screen;
  std::string modelFile = "hand_landmarks.bytes";
  bool overwriteModelFile = false;
  std::shared_ptr<WebCamTexture> webCamTexture;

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
