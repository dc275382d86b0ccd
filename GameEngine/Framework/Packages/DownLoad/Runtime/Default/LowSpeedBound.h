// The low-speed bound of a transfer: a body whose average speed over the last window stays under the
// limit ends the attempt, so a server that trickles (a few bytes a second re-arm the idle time-out
// for ever) cannot hold a download open.
//
// Invariants:
//  - Nothing counts before the first sample (the body opening): a slow header wait has its own bound.
//  - Too slow only once a whole window has been watched: the bytes of the last window are fewer than
//    limit x window. A limit or window of zero or less never ends anything.
//  - Samples older than one window are dropped, so memory stays one window of ticks.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <utility>

namespace Lumeko::DownLoad::Default {

class LowSpeedBound {
 public:
  using Clock = std::chrono::steady_clock;

  // DL::lowSpeedLimit bytes per second over DL::lowSpeedTime seconds, taken now.
  LowSpeedBound();
  LowSpeedBound(std::int64_t bytesPerSecond, std::chrono::milliseconds window);

  // Takes a sample of the bytes received so far; true when the last window brought too few.
  bool TooSlow(std::int64_t receivedSoFar, Clock::time_point now = Clock::now());

 private:
  std::int64_t bytesPerSecond_;
  std::chrono::milliseconds window_;
  std::deque<std::pair<Clock::time_point, std::int64_t>> samples_;
};

}  // namespace Lumeko::DownLoad::Default
