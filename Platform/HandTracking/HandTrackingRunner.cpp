/*
 * Drives the hand-landmark graph from one routine, which Start launches and which prepares the
 * model, starts the graph and then loops once per frame. Each step depends on the one before, and
 * a failed one ends the routine before the graph starts. Subclasses steer it through virtual
 * hooks, of which CreateResourceManager must be overridden, as the default gives null.
 */
#include "Platform/HandTracking/HandTrackingRunner.h"

#include <exception>
#include <string>
#include <vector>

#include "Platform/Log/Debug.h"

namespace Engine::HandTracking {

void HandTrackingRunner::Start() { StartCoroutine(Run()); }

void HandTrackingRunner::OnDestroy() {
  // Ends the replay thread, so that it raises no more events while the component is torn down. The
  // camera may still be null if the routine ended early.
  graph_.Stop();
  if (webCamTexture) webCamTexture->Stop();
}

// Finishes at once; a subclass overrides it to hold the loop until its outputs are ready.
Routine HandTrackingRunner::WaitForNextValue() { co_return; }

Routine HandTrackingRunner::Run() {
  resourceManager_ = CreateResourceManager();
  if (!resourceManager_) {
    Debug::LogError("HandTrackingRunner on '" + name() + "': no resource manager; the graph does not start");
    co_return;
  }
  Async::Task<> prepared = resourceManager_->PrepareAssetAsync(modelFile, modelFile, overwriteModelFile);
  if (!prepared.IsDone()) {
    // Named waits throughout: the compiler mishandles temporaries that live across a suspension.
    WaitUntil wait{[prepared] { return prepared.IsDone(); }};
    co_yield std::move(wait);
  }
  if (std::exception_ptr failure = prepared.Exception()) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      Debug::LogError("HandTrackingRunner on '" + name() + "': preparing '" + modelFile + "' failed: " + e.what());
    } catch (...) {
      Debug::LogError("HandTrackingRunner on '" + name() + "': preparing '" + modelFile + "' failed");
    }
    co_return;
  }
  // Initialize logs its own failure, so the routine just ends.
  if (!graph_.Initialize(runningMode, *resourceManager_, modelFile)) co_return;
  // The start hook subscribes to the graph's events, so it runs before the graph's thread does.
  OnStartRun();
  graph_.StartRun();
  if (!webCamTexture) {
    std::vector<WebCamDevice> devices = Devices::webCamDevices();
    webCamTexture = std::make_shared<WebCamTexture>(devices.empty() ? std::string() : devices.front().name, 640, 480);
  }
  webCamTexture->Play();
  if (UI::RawImage* display = screen.Get()) display->SetTexture(webCamTexture);
  for (;;) {
    webCamTexture->Update();
    // The timestamp is the frame count over the rate: frame 45 at 30 per second is 1.5 s. The
    // fallback avoids dividing by zero when no rate was requested.
    const double fps = webCamTexture->requestedFPS() > 0 ? webCamTexture->requestedFPS() : 30;
    AddTextureFrameToInputStream(
        {webCamTexture->width(), webCamTexture->height(), static_cast<double>(webCamTexture->frames()) / fps});
    Routine tick = WaitForNextValue();
    co_yield std::move(tick);
    // Counted after the wait, so a frame still being waited for is not included.
    ++processed_;
    co_yield Wait::NextFrame;
  }
}

}  // namespace Engine::HandTracking
