// DateTime's calendar arithmetic, text forms and lenient reading.
#include "Platform/Types/DateTime.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace Engine {
namespace {

// Converts between one tick count and calendar fields or text. Writing splits the ticks into a day
// number and then year, month and day; reading moves a cursor over the text, gathers fields and
// hands them to one last step that checks them and builds the value. The day-number conversions
// count from 1970, so kEpochDays is added or subtracted wherever they meet ticks. The parsers
// return false on bad text and leave the output untouched, while the constructor and FromTicks
// throw.
constexpr std::int64_t kEpochDays = 719'162;  // days from 0001-01-01 to 1970-01-01
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Counts days from 1970-01-01. Years start in March here, so a leap day falls at the year's end
// and January and February belong to the year before. 1970-01-01 becomes year 1969, era 4, yoe
// 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  auto yoe = static_cast<unsigned>(y - era * 400);
  unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years, so the last line adds the year
// back for January and February. The correction on negative z makes the era division round down
// instead of toward zero.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  auto doe = static_cast<unsigned>(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yoe + era * 400 + (m <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// The month test must stay ahead of DaysInMonth, which indexes its table with month - 1 unchecked.
bool Valid(int y, int mo, int d, int h, int mi, int s, int ms) {
  return y >= 1 && y <= 9999 && mo >= 1 && mo <= 12 && d >= 1 && d <= DaysInMonth(y, mo) && h >= 0 && h < 24 &&
         mi >= 0 && mi < 60 && s >= 0 && s < 60 && ms >= 0 && ms < 1000;
}

// The width is a minimum: longer numbers are written whole, so year 2024 at width 3 gives "2024".
void Pad(std::string& out, int v, int width) {
  std::string digits = std::to_string(v);
  if (int(digits.size()) < width) out.append(width - digits.size(), '0');
  out += digits;
}

// A small cursor over the text being read.
struct Reader {
  std::string_view s;
  // Never passes s.size(), which the substr calls on it rely on, since they throw for a start
  // beyond the end.
  std::size_t i = 0;
  bool End() const { return i >= s.size(); }
  bool Eat(char c) {
    if (!End() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  void Spaces() {
    while (!End() && s[i] == ' ') ++i;
  }
  // Exactly `min`..`max` digits.
  bool Digits(int min, int max, int& v) {
    int n = 0;
    v = 0;
    while (!End() && n < max && s[i] >= '0' && s[i] <= '9') {
      v = v * 10 + (s[i++] - '0');
      ++n;
    }
    // Digits already read stay consumed on failure, so callers give up instead of trying another
    // form.
    return n >= min;
  }
  bool Word(const char* const* words, int count, int& index) {
    for (int k = 0; k < count; ++k) {
      std::string_view w = words[k];
      // Case-sensitive prefix match; the cursor moves only on a hit, so TryParse can test for a
      // weekday and still read the text as an ISO date.
      if (s.substr(i, w.size()) == w) {
        i += w.size();
        index = k;
        return true;
      }
    }
    return false;
  }
};

// Checks fields and final ticks before calling the constructor and FromTicks, which would throw.
// The offset is subtracted: 10:00 at +02:00 (120 minutes) is stored as 08:00.
bool Build(int y, int mo, int d, int h, int mi, int sec, std::int64_t fracTicks, std::int64_t offsetMinutes, DateTime& out) {
  if (!Valid(y, mo, d, h, mi, sec, 0)) return false;
  std::int64_t ticks = DateTime(y, mo, d, h, mi, sec).Ticks() + fracTicks - offsetMinutes * 60 * DateTime::TicksPerSecond;
  if (ticks < 0 || ticks > DateTime::MaxTicks) return false;
  out = DateTime::FromTicks(ticks);
  return true;
}

// "hh:mm[:ss[.f+]]"
bool ReadTime(Reader& r, int& h, int& mi, int& s, std::int64_t& frac) {
  s = 0;
  frac = 0;
  if (!r.Digits(1, 2, h) || !r.Eat(':') || !r.Digits(2, 2, mi)) return false;
  if (r.Eat(':')) {
    if (!r.Digits(2, 2, s)) return false;
    if (r.Eat('.')) {
      // The first decimal is worth 1,000,000 ticks, so ".25" gives 2,000,000 + 500,000. After
      // seven digits scale reaches 0, and further digits are read but add nothing.
      std::int64_t scale = DateTime::TicksPerSecond / 10;
      int n = 0;
      while (!r.End() && r.s[r.i] >= '0' && r.s[r.i] <= '9') {
        frac += (r.s[r.i++] - '0') * scale;
        scale /= 10;
        ++n;
      }
      if (n == 0) return false;
    }
  }
  return true;
}

// "Z", "GMT", "UTC" or "+hh:mm"/"-hhmm"; absent is no offset.
bool ReadZone(Reader& r, std::int64_t& offset) {
  offset = 0;
  r.Spaces();
  if (r.End()) return true;
  if (r.Eat('Z')) return r.End();
  // Compares the whole remainder, so nothing may follow the designator.
  if (r.s.substr(r.i) == "GMT" || r.s.substr(r.i) == "UTC") return true;
  int sign = r.Eat('+') ? 1 : (r.Eat('-') ? -1 : 0);
  if (!sign) return false;
  int h, m = 0;
  if (!r.Digits(2, 2, h)) return false;
  r.Eat(':');
  if (!r.End() && !r.Digits(2, 2, m)) return false;
  // Signed minutes: "+0530" gives 330 and "-05" gives -300, as the colon and the minutes are
  // optional.
  offset = sign * (h * 60 + m);
  return r.End();
}

}  // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  if (!Valid(year, month, day, hour, minute, second, millisecond)) throw std::out_of_range("invalid date-time");
  std::int64_t days = DaysFromCivil(year, unsigned(month), unsigned(day)) + kEpochDays;
  ticks_ = days * TicksPerDay + ((hour * 60 + minute) * 60 + second) * TicksPerSecond + millisecond * 10'000LL;
}

DateTime DateTime::FromTicks(std::int64_t ticks) {
  if (ticks < 0 || ticks > MaxTicks) throw std::out_of_range("date-time ticks out of range");
  DateTime d;
  d.ticks_ = ticks;
  return d;
}

DateTime DateTime::UtcNow() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  // Microseconds times 10 are ticks, so the last digit of the result is 0.
  return UnixEpoch().AddTicks(std::chrono::duration_cast<std::chrono::microseconds>(now).count() * 10);
}

int DateTime::Year() const {
  int y, m, d;
  CivilFromDays(ticks_ / TicksPerDay - kEpochDays, y, m, d);
  return y;
}
int DateTime::Month() const {
  int y, m, d;
  CivilFromDays(ticks_ / TicksPerDay - kEpochDays, y, m, d);
  return m;
}
int DateTime::Day() const {
  int y, m, d;
  CivilFromDays(ticks_ / TicksPerDay - kEpochDays, y, m, d);
  return d;
}

DateTime DateTime::AddSeconds(double seconds) const {
  double t = std::round(seconds * TicksPerSecond);
  // Written as a negated comparison so that NaN is refused too; the bound keeps the cast to 64
  // bits defined.
  if (!(std::fabs(t) < 9.2e18)) throw std::out_of_range("date-time ticks out of range");
  return AddTicks(static_cast<std::int64_t>(t));
}

std::string DateTime::ToString(std::string_view format) const {
  int y, mo, d;
  CivilFromDays(ticks_ / TicksPerDay - kEpochDays, y, mo, d);
  std::string out;
  // The one-letter forms are matched against the whole format first; inside a longer pattern the
  // same letters are handled by the loop below.
  if (format == "r" || format == "R") {
    out = kDays[DayOfWeek()];
    out += ", ";
    Pad(out, d, 2);
    out += ' ';
    out += kMonths[mo - 1];
    out += ' ';
    Pad(out, y, 4);
    out += ' ';
    return out + ToString("HH:mm:ss") + " GMT";
  }
  if (format == "s") return ToString("yyyy-MM-dd'T'HH:mm:ss");
  if (format == "u") return ToString("yyyy-MM-dd HH:mm:ss'Z'");
  for (std::size_t i = 0; i < format.size();) {
    char c = format[i];
    // n is the length of the run of equal letters, which sets the field's width.
    std::size_t n = 1;
    while (i + n < format.size() && format[i + n] == c) ++n;
    switch (c) {
      case 'y': Pad(out, n <= 2 ? y % 100 : y, n <= 2 ? int(n) : int(n)); break;
      case 'M': Pad(out, mo, int(n)); break;
      case 'd': Pad(out, d, int(n)); break;
      case 'H': Pad(out, Hour(), int(n)); break;
      case 'm': Pad(out, Minute(), int(n)); break;
      case 's': Pad(out, Second(), int(n)); break;
      case 'f': {
        std::string frac;
        // Pads to all seven digits before cutting, so leading zeros survive: 50 ms is 500,000
        // ticks, "0500000", and "fff" writes "050".
        Pad(frac, int(ticks_ % TicksPerSecond), 7);
        out += frac.substr(0, n > 7 ? 7 : n);
        break;
      }
      case '\'': {
        std::size_t close = format.find('\'', i + 1);
        // An unclosed quote takes the rest of the format as literal text.
        if (close == std::string_view::npos) close = format.size();
        out += format.substr(i + 1, close - i - 1);
        i = close + 1;
        // Skips the i += n below, since i has already been moved past the literal.
        continue;
      }
      case '\\':
        if (i + 1 < format.size()) out += format[i + 1];
        i += 2;
        continue;
      default: out.append(n, c); break;
    }
    i += n;
  }
  return out;
}

bool DateTime::TryParse(std::string_view text, DateTime& out) {
  Reader r{text};
  r.Spaces();
  int y, mo, d, h = 0, mi = 0, s = 0, wd;
  std::int64_t frac = 0, offset = 0;
  // The weekday only selects this form; it is not compared with the date.
  if (r.Word(kDays, 7, wd)) {  // "Thu, 01 Jan 1970 00:00:00 GMT"
    r.Eat(',');
    r.Spaces();
    if (!r.Digits(1, 2, d)) return false;
    r.Spaces();
    if (!r.Word(kMonths, 12, mo)) return false;
    ++mo;
    r.Spaces();
    if (!r.Digits(4, 4, y)) return false;
    r.Spaces();
    if (!r.End() && !ReadTime(r, h, mi, s, frac)) return false;
    if (!ReadZone(r, offset)) return false;
    return Build(y, mo, d, h, mi, s, frac, offset, out);
  }
  if (!r.Digits(4, 4, y)) return false;
  // The first separator found must also be the second, so "2024-01/02" fails. Text ending after
  // the year gets '-', which Eat then refuses.
  char sep = r.End() ? '-' : r.s[r.i];
  if (sep != '-' && sep != '/') return false;
  if (!r.Eat(sep) || !r.Digits(1, 2, mo) || !r.Eat(sep) || !r.Digits(1, 2, d)) return false;
  if (!r.End()) {
    if (!r.Eat('T') && !r.Eat(' ')) return false;
    r.Spaces();
    if (!ReadTime(r, h, mi, s, frac)) return false;
    if (!ReadZone(r, offset)) return false;
  }
  return Build(y, mo, d, h, mi, s, frac, offset, out);
}

// Walks pattern and text together without skipping spaces. Fields the pattern lacks keep their
// start values, 0001-01-01 00:00:00, and a repeated field keeps its last value. One-letter forms
// have no special meaning here: "s" reads just seconds.
bool DateTime::TryParseExact(std::string_view text, std::string_view pattern, DateTime& out) {
  Reader r{text};
  int y = 1, mo = 1, d = 1, h = 0, mi = 0, s = 0;
  std::int64_t frac = 0;
  for (std::size_t i = 0; i < pattern.size();) {
    char c = pattern[i];
    std::size_t n = 1;
    while (i + n < pattern.size() && pattern[i + n] == c) ++n;
    int v = 0;
    auto field = [&](int min, int max) { return r.Digits(min, max, v); };
    switch (c) {
      case 'y':
        if (!field(n <= 2 ? 2 : int(n), n <= 2 ? 2 : int(n))) return false;
        // Two-digit years land in 2000 to 2099: "70" is 2070.
        y = n <= 2 ? 2000 + v : v;
        break;
      // A single letter accepts one or two digits, a double letter exactly two; the day and time
      // fields below follow the same rule.
      case 'M': if (!field(n == 1 ? 1 : int(n), 2)) return false; mo = v; break;
      case 'd': if (!field(n == 1 ? 1 : int(n), 2)) return false; d = v; break;
      case 'H': if (!field(n == 1 ? 1 : int(n), 2)) return false; h = v; break;
      case 'm': if (!field(n == 1 ? 1 : int(n), 2)) return false; mi = v; break;
      case 's': if (!field(n == 1 ? 1 : int(n), 2)) return false; s = v; break;
      case 'f': {
        // Seven digits is tick precision. "fff" reading "123" is scaled by 10,000 to 1,230,000
        // ticks.
        if (n > 7 || !field(int(n), int(n))) return false;
        std::int64_t scale = 1;
        for (std::size_t k = n; k < 7; ++k) scale *= 10;
        frac = v * scale;
        break;
      }
      case '\'': {
        std::size_t close = pattern.find('\'', i + 1);
        if (close == std::string_view::npos) close = pattern.size();
        std::string_view lit = pattern.substr(i + 1, close - i - 1);
        if (text.substr(r.i, lit.size()) != lit) return false;
        r.i += lit.size();
        i = close + 1;
        continue;
      }
      case '\\':
        if (i + 1 >= pattern.size() || !r.Eat(pattern[i + 1])) return false;
        i += 2;
        continue;
      default:
        for (std::size_t k = 0; k < n; ++k)
          if (!r.Eat(c)) return false;
        break;
    }
    i += n;
  }
  // Text left over after the pattern is a failure.
  return r.End() && Build(y, mo, d, h, mi, s, frac, 0, out);
}

LUMEKO_REFLECT(DateTime) {
  r.Name("System.DateTime").Kind(Reflection::TypeKind::Value);
  r.Property("Ticks", &DateTime::Ticks);
  r.Property("Year", &DateTime::Year);
  r.Property("Month", &DateTime::Month);
  r.Property("Day", &DateTime::Day);
  r.Property("Hour", &DateTime::Hour);
  r.Property("Minute", &DateTime::Minute);
  r.Property("Second", &DateTime::Second);
  r.Property("Millisecond", &DateTime::Millisecond);
  r.Method("ToString", &DateTime::ToString).Names("format");
}

}  // namespace Engine
