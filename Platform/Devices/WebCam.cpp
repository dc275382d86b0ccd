// The device stand-in: permissions, camera devices and generated camera frames.
#include "Platform/Devices/WebCam.h"

#include <algorithm>
#include <stdexcept>

#include "Platform/Async/MainLoop.h"

namespace Engine {

namespace {
// Built on first use, so it exists whichever call comes first.
Devices::Provider& P() {
  static Devices::Provider p;
  return p;
}
}  // namespace

void Devices::SetProvider(Provider provider) { P() = std::move(provider); }
const Devices::Provider& Devices::provider() { return P(); }

// With no provider function set, the answer is false.
bool Devices::HasUserAuthorization(int mode) { return P().hasAuthorization && P().hasAuthorization(mode); }

std::shared_ptr<AsyncOperation> Devices::RequestUserAuthorization(int mode) {
  auto op = std::make_shared<AsyncOperation>();
  Async::MainLoop::Instance().Schedule(Async::FramePhase::EndOfFrame, [op, mode] {
    // The provider is looked up when the frame ends, so one set after the request still answers
    // it. The answer itself is not kept in op, which completes either way; HasUserAuthorization
    // tells the outcome.
    if (P().requestAuthorization) P().requestAuthorization(mode);
    op->Complete();
  });
  return op;
}

std::vector<WebCamDevice> Devices::webCamDevices() { return P().cameras; }

WebCamTexture::WebCamTexture(std::string deviceName, int requestedWidth, int requestedHeight, int requestedFPS)
    : Texture(Assets::AssetKind::Texture, "WebCamTexture", std::clamp(requestedWidth, 16, 4096), std::clamp(requestedHeight, 16, 4096), {}),
      deviceName_(std::move(deviceName)), fps_(requestedFPS) {
  // Opaque white until the first Update while playing.
  rgba_.assign(static_cast<std::size_t>(width_) * height_ * 4, 255);
}

void WebCamTexture::Update() {
  if (!playing_) return;
  ++frames_;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
      // The cast keeps the low byte, so the ramp wraps as it moves: at width 16, x 15 gives 255 in
      // frame 1 and 270, stored as 14, in frame 2.
      p[0] = static_cast<std::uint8_t>((x + frames_) * 255 / std::max(1, width_));
      p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, height_));
      // Repeats every 64 frames.
      p[2] = static_cast<std::uint8_t>(frames_ * 4);
      p[3] = 255;
    }
  MarkChanged();
}

}  // namespace Engine
