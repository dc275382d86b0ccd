// One camera frame as the graph takes it. The stand-in graph reads no pixels, so a frame is its size
// and time only.
#pragma once

namespace Engine::HandTracking {

struct ImageFrame {
  int width = 0, height = 0;
  double timestamp = 0;  // seconds
};

}  // namespace Engine::HandTracking
