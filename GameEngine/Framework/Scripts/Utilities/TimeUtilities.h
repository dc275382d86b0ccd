// Second-precision time stamps counted from 1970-01-01 00:00:00, as unsigned 32-bit values.
#pragma once

#include <chrono>
#include <cstdint>

namespace Lumeko::Framework::Utilities {

class TimeUtilities {
 public:
  // Whole seconds from 1970-01-01 00:00:00 to the current UTC time.
  static std::uint32_t GetUtcNowTimeStamp() {
    auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(s.count());
  }
};

}  // namespace Lumeko::Framework::Utilities
