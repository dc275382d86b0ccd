// The stand-in graph's "model file": recorded frames of hand landmarks, one JSON object per line
//
//   {"t": 0.033, "hands": [[[x, y, z], ... 21 points], ...], "handedness": ["Left", ...]}
//
// t in seconds from the start (never decreasing, at most 10^9), x right and y down from the image's top-left
// (normalised 0 to 1), z depth at the image width's scale; one label per hand. Blank lines are
// skipped, other members ignored. See README.md.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Platform/HandTracking/HandPackets.h"

namespace Engine::HandTracking {

struct ReplayFrame {
  double t = 0;
  std::vector<NormalizedLandmarkList> hands;
  std::vector<std::string> handedness;
};

class LandmarkReplay {
 public:
  static constexpr std::size_t kLandmarksPerHand = 21;

  // The frames up to the first malformed line; `error` says which line and why (empty when none).
  static std::vector<ReplayFrame> Parse(std::string_view text, std::string& error);
};

}  // namespace Engine::HandTracking
