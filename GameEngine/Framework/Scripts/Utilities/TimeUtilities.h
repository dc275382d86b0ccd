// Second-precision time stamps counted from 1970-01-01 00:00:00, as unsigned 32-bit values. Date-times
// carry no zone: ToTimeStamp subtracts without converting, FromTimeStamp gives a zone-less value.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Reflection/TypeBuilder.h"
#include "Platform/Types/DateTime.h"

namespace Lumeko::Framework::Utilities {

class TimeUtilities {
 public:
  // Whole seconds from 1970-01-01 00:00:00 to the current UTC time.
  static std::uint32_t GetUtcNowTimeStamp();
  // The same to the current local wall-clock time (the Unix time plus the zone's offset from UTC).
  static std::uint32_t GetTimeStamp();
  // Fractions of a second are cut off. Engine::ArgumentException for a moment before 1970-01-01 or
  // after 2106-02-07 06:28:15, which 32 bits cannot count.
  static std::uint32_t ToTimeStamp(const Engine::DateTime& dt);
  static Engine::DateTime FromTimeStamp(std::uint32_t timeStamp);
  static std::string TimeStampToString(const Engine::DateTime& dt);
  // Engine::ArgumentException for a text that is no unsigned 32-bit decimal number.
  static Engine::DateTime TimeStampFromString(const std::string& timeStamp);
};
LUMEKO_REFLECTABLE(TimeUtilities);

}  // namespace Lumeko::Framework::Utilities
