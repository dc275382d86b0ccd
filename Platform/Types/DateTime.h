// A calendar date and time without time zone, in 100-nanosecond ticks since 0001-01-01 00:00:00.
//
// Text forms: "r" (Thu, 01 Jan 1970 00:00:00 GMT), "s" (1970-01-01T00:00:00), "u" (1970-01-01 00:00:00Z)
// and custom patterns of yyyy MM dd HH mm ss fff (other letters and 'quoted' text are literal).
// TryParse reads every form ToString writes, plus ISO dates with fractions and offsets; an offset or
// designator is honoured by moving the time to UTC, the process's only time zone.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/Reflection/TypeBuilder.h"

namespace Engine {

class DateTime {
 public:
  static constexpr std::int64_t TicksPerSecond = 10'000'000;
  static constexpr std::int64_t TicksPerDay = 86'400 * TicksPerSecond;
  static constexpr std::int64_t MaxTicks = 3'652'059 * TicksPerDay - 1;  // 9999-12-31 23:59:59.9999999

  constexpr DateTime() = default;
  // Fails with std::out_of_range for a field outside its calendar range.
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);
  static DateTime FromTicks(std::int64_t ticks);  // std::out_of_range outside 0..MaxTicks
  static DateTime UnixEpoch() { return DateTime(1970, 1, 1); }
  static DateTime UtcNow();

  std::int64_t Ticks() const { return ticks_; }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const { return int(ticks_ / (3600 * TicksPerSecond) % 24); }
  int Minute() const { return int(ticks_ / (60 * TicksPerSecond) % 60); }
  int Second() const { return int(ticks_ / TicksPerSecond % 60); }
  int Millisecond() const { return int(ticks_ / 10'000 % 1000); }
  int DayOfWeek() const { return int((ticks_ / TicksPerDay + 1) % 7); }  // 0 = Sunday

  DateTime AddTicks(std::int64_t ticks) const { return FromTicks(ticks_ + ticks); }
  DateTime AddSeconds(double seconds) const;
  // Seconds since 1970-01-01 00:00:00, negative before it.
  double SecondsSinceEpoch() const { return double(ticks_ - UnixEpoch().ticks_) / TicksPerSecond; }

  std::string ToString(std::string_view format = "yyyy-MM-dd HH:mm:ss") const;
  static bool TryParse(std::string_view text, DateTime& out);
  static bool TryParseExact(std::string_view text, std::string_view pattern, DateTime& out);

  auto operator<=>(const DateTime&) const = default;

 private:
  std::int64_t ticks_ = 0;
};
LUMEKO_REFLECTABLE(DateTime);

}  // namespace Engine
