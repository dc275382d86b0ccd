// Time stamps over DateTime's ticks and the C library's zone offset.
#include "GameEngine/Framework/Scripts/Utilities/TimeUtilities.h"

#include <chrono>
#include <ctime>

#include "Platform/Reflection/TypeBuilder.h"
#include "Platform/Text/ArgumentException.h"

namespace Lumeko::Framework::Utilities {

namespace {
std::int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}
}  // namespace

std::uint32_t TimeUtilities::GetUtcNowTimeStamp() { return static_cast<std::uint32_t>(UnixNow()); }

std::uint32_t TimeUtilities::GetTimeStamp() {
  // The clock is read once, so the zone offset below belongs to the same instant it is added to,
  // even around a daylight-saving change.
  std::time_t now = static_cast<std::time_t>(UnixNow());
  std::tm local{};
  // The reentrant form fills the caller's own struct instead of the C library's shared one, so
  // concurrent callers do not overwrite each other.
  localtime_r(&now, &local);
  // tm_gmtoff counts seconds east of UTC: two hours ahead adds 7200. The sum is a wall-clock
  // count, not a Unix time, so it should not be compared with GetUtcNowTimeStamp.
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(now) + local.tm_gmtoff);
}

std::uint32_t TimeUtilities::ToTimeStamp(const Engine::DateTime& dt) {
  std::int64_t ticks = dt.Ticks() - Engine::DateTime::UnixEpoch().Ticks();
  std::int64_t seconds = ticks / Engine::DateTime::TicksPerSecond;  // toward zero
  // The sign is tested on ticks, because half a second before 1970 already divides to 0 seconds
  // and would pass as a valid stamp.
  if (ticks < 0 || seconds > 0xFFFFFFFFll)
    throw Engine::ArgumentException("The date-time " + dt.ToString() + " has no 32-bit time stamp.", "dt");
  return static_cast<std::uint32_t>(seconds);
}

Engine::DateTime TimeUtilities::FromTimeStamp(std::uint32_t timeStamp) {
  // Widening comes before the multiplication, so large stamps are scaled to ticks in 64 bits.
  return Engine::DateTime::UnixEpoch().AddTicks(static_cast<std::int64_t>(timeStamp) *
                                                Engine::DateTime::TicksPerSecond);
}

std::string TimeUtilities::TimeStampToString(const Engine::DateTime& dt) { return std::to_string(ToTimeStamp(dt)); }

Engine::DateTime TimeUtilities::TimeStampFromString(const std::string& timeStamp) {
  std::uint64_t value = 0;
  // Ten characters are enough for 4294967295, and the cap counts leading zeros too. A longer text
  // is already refused here, so a wrapped value in the loop below cannot be accepted.
  bool ok = !timeStamp.empty() && timeStamp.size() <= 10;
  for (char c : timeStamp) {
    if (c < '0' || c > '9') {
      ok = false;
      break;
    }
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // Ten digits can still exceed 32 bits: "4294967296" passes the loop and is stopped here.
  if (!ok || value > 0xFFFFFFFFull)
    throw Engine::ArgumentException("\"" + timeStamp + "\" is no unsigned 32-bit time stamp.", "timeStamp");
  return FromTimeStamp(static_cast<std::uint32_t>(value));
}

LUMEKO_REFLECT(TimeUtilities) {
  r.Name("Lumeko.Framework.Utilities.TimeUtilities").Kind(Engine::Reflection::TypeKind::StaticClass);
  r.StaticMethod("GetUtcNowTimeStamp", &TimeUtilities::GetUtcNowTimeStamp);
  r.StaticMethod("GetTimeStamp", &TimeUtilities::GetTimeStamp);
  r.StaticMethod("ToTimeStamp", &TimeUtilities::ToTimeStamp);
  r.StaticMethod("FromTimeStamp", &TimeUtilities::FromTimeStamp);
  r.StaticMethod("TimeStampToString", &TimeUtilities::TimeStampToString);
  r.StaticMethod("TimeStampFromString", &TimeUtilities::TimeStampFromString);
}

}  // namespace Lumeko::Framework::Utilities
