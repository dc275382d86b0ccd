#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/LowSpeedBound.h"

#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"

namespace Lumeko::DownLoad::Default {

LowSpeedBound::LowSpeedBound()
    : LowSpeedBound(DL::lowSpeedLimit, std::chrono::milliseconds(static_cast<long long>(DL::lowSpeedTime * 1000.0f))) {}

LowSpeedBound::LowSpeedBound(std::int64_t bytesPerSecond, std::chrono::milliseconds window)
    : bytesPerSecond_(bytesPerSecond), window_(window) {}

bool LowSpeedBound::TooSlow(std::int64_t receivedSoFar, Clock::time_point now) {
  if (bytesPerSecond_ <= 0 || window_.count() <= 0) return false;
  samples_.emplace_back(now, receivedSoFar);
  const Clock::time_point from = now - window_;
  // Keep the newest sample at or before the window's start: it is the base of the window.
  while (samples_.size() > 1 && samples_[1].first <= from) samples_.pop_front();
  if (samples_.front().first > from) return false;  // not a whole window yet
  const std::int64_t got = receivedSoFar - samples_.front().second;
  return got * 1000 < bytesPerSecond_ * window_.count();
}

}  // namespace Lumeko::DownLoad::Default
