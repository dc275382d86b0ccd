// Where the runner takes its camera frames from. The stand-in graph reads no pixels, so a frame is its
// size and time only; the web camera's stand-in will be one source.
#pragma once

namespace Engine::HandTracking {

struct ImageFrame {
  int width = 0, height = 0;
  double timestamp = 0;  // seconds
};

class ImageSource {
 public:
  virtual ~ImageSource() = default;
  // The current frame; false when there is none yet.
  virtual bool TryGetFrame(ImageFrame& frame) = 0;
};

}  // namespace Engine::HandTracking
