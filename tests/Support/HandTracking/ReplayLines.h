// Lines of the stand-in graph's recorded-frame file, for tests: a hand whose 21 points all sit at
// (x, y) with depth z = the point's index / 100, and one JSON line of a frame.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace Lumeko::Testing {

inline std::string ReplayHand(float x, float y) {
  std::ostringstream o;
  o.precision(9);
  o << "[";
  for (int i = 0; i < 21; ++i) o << (i ? "," : "") << "[" << x << "," << y << "," << i / 100.0 << "]";
  o << "]";
  return o.str();
}

// Without a line break.
inline std::string ReplayLine(double t, const std::vector<std::string>& hands, const std::vector<std::string>& labels) {
  std::ostringstream o;
  o.precision(9);
  o << "{\"t\": " << t << ", \"hands\": [";
  for (std::size_t i = 0; i < hands.size(); ++i) o << (i ? "," : "") << hands[i];
  o << "], \"handedness\": [";
  for (std::size_t i = 0; i < labels.size(); ++i) o << (i ? "," : "") << "\"" << labels[i] << "\"";
  o << "]}";
  return o.str();
}

}  // namespace Lumeko::Testing
