// Fuzz target: any bytes as a recorded-frame file are read without a crash or an escaping failure,
// and every frame kept has the shape the graph relies on.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Platform/HandTracking/LandmarkReplay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Engine::HandTracking::LandmarkReplay;
  std::string error;
  auto frames = LandmarkReplay::Parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
  double last = 0;
  for (const auto& f : frames) {
    if (!std::isfinite(f.t) || f.t < last || f.handedness.size() != f.hands.size()) std::abort();
    for (const auto& h : f.hands) {
      if (h.landmark.size() != LandmarkReplay::kLandmarksPerHand) std::abort();
      for (const auto& l : h.landmark)
        if (!std::isfinite(l.x) || !std::isfinite(l.y) || !std::isfinite(l.z)) std::abort();
    }
    last = f.t;
  }
  return 0;
}
