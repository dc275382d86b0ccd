// LKJsonObject::To: enums, numbers, date-times, texts, lists, maps and records through the registry.
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonConvert.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonIgnoreAttribute.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonLog.h"
#include "Platform/Reflection/JsonText.h"
#include "Platform/Types/DateTime.h"

namespace Lumeko::LKJsonConvert {

using Engine::Reflection::Binding;
using Engine::Reflection::Builtin;
using Engine::Reflection::ContainerKind;
using Engine::Reflection::Type;
using Engine::Reflection::TypeOf;
using Engine::Reflection::Value;

namespace {

// Turns a JSON value into a C++ value of a target type described by the reflection registry. To
// picks a converter by type and is called again for list items, map entries and record members, so
// one depth count per thread bounds the whole nesting. The scalar converters first reduce their
// input to a Scalar through Read, then check its form and range. They report failure by throwing;
// ToList and ToMap catch, log and give a null Value instead, while ToRecord lets a failure pass to
// its caller.
constexpr int kMaxDepth = 512;
thread_local int tDepth = 0;

// Holds one level for as long as a To call runs. The 512th nested call still passes and the 513th
// throws.
struct DepthGuard {
  DepthGuard() {
    if (++tDepth > kMaxDepth) {
      // A constructor that throws gets no destructor call, so the level is given back here.
      // Otherwise a thread that hit the limit once would keep a count one too high.
      --tDepth;
      throw std::length_error("value nested deeper than 512 levels");
    }
  }
  ~DepthGuard() { --tDepth; }
};

// A scalar view of the raw value, with caller-built boxed values folded into the JSON kinds.
struct Scalar {
  enum K { Null, Bool, Int, UInt, Float, Text, Other } k = Null;
  bool b = false;
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double d = 0;
  // Views the source object's own string or storage below, so a Scalar must not outlive the value
  // it was read from.
  std::string_view s;
  std::string storage;
};

// Plain JSON kinds are copied out directly. Only Other reaches the unboxing below the switch,
// where a boxed 32-bit integer, for example, becomes Int and a boxed float becomes Float.
Scalar Read(const LKJsonObject& v) {
  Scalar r;
  switch (v.Kind()) {
    case LKJsonKind::Absent:
    case LKJsonKind::Null: return r;
    case LKJsonKind::Bool: r.k = Scalar::Bool; r.b = *v.BoolValue(); return r;
    case LKJsonKind::Integer: r.k = Scalar::Int; r.i = *v.IntegerValue(); return r;
    case LKJsonKind::Float: r.k = Scalar::Float; r.d = *v.FloatValue(); return r;
    case LKJsonKind::String: r.k = Scalar::Text; r.s = *v.StringPtr(); return r;
    case LKJsonKind::List:
    case LKJsonKind::Map: r.k = Scalar::Other; return r;
    case LKJsonKind::Other: break;
  }
  Value raw = v.Raw();
  if (raw.IsNull()) return r;
  Builtin b = raw.GetType().GetBuiltin();
  if (b == Builtin::Bool) {
    r.k = Scalar::Bool;
    r.b = raw.As<bool>();
  } else if (b == Builtin::Single || b == Builtin::Double) {
    r.k = Scalar::Float;
    r.d = raw.ToDouble();
  } else if (b == Builtin::UInt64) {
    // Tested before the general integral case because a value above INT64_MAX would not fit the
    // signed field.
    r.k = Scalar::UInt;
    r.u = raw.ToUInt64();
  } else if (raw.IsIntegral()) {
    r.k = Scalar::Int;
    r.i = raw.ToInt64();
  } else if (b == Builtin::String) {
    r.k = Scalar::Text;
    r.storage = raw.As<std::string>();
    r.s = r.storage;
  } else {
    r.k = Scalar::Other;
  }
  return r;
}

std::string_view Trim(std::string_view s) {
  // The range from '\t' to '\r' takes in tab, line feed, vertical tab, form feed and carriage
  // return.
  auto sp = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!s.empty() && sp(s.front())) s.remove_prefix(1);
  while (!s.empty() && sp(s.back())) s.remove_suffix(1);
  return s;
}

[[noreturn]] void NoForm(const char* what) { throw std::invalid_argument(std::string("value cannot be converted to ") + what); }
[[noreturn]] void Range(const char* what) { throw std::out_of_range(std::string("value is out of the range of ") + what); }

// Splits the text into sign and magnitude and returns false unless digits fill it after trimming,
// so "" and "3.0" both fail. The true result says nothing about 64-bit range: out can wrap, so a
// caller that cares about range has to look at mag and negative as well.
bool ParseIntText(std::string_view s, std::int64_t& out, bool& negative, std::uint64_t& mag) {
  s = Trim(s);
  negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), mag);
  if (r.ptr != s.data() + s.size()) return false;
  // from_chars leaves mag unset on overflow, so it is pinned to the largest value and a range test
  // on it will fail instead of reading garbage.
  if (r.ec == std::errc::result_out_of_range) mag = UINT64_MAX;
  else if (r.ec != std::errc()) return false;
  // Negating in unsigned arithmetic lets a magnitude of 9223372036854775808 become INT64_MIN
  // without signed overflow; larger negative magnitudes stop at INT64_MIN.
  out = negative ? (mag <= 9223372036854775808ull ? static_cast<std::int64_t>(0 - mag) : INT64_MIN) : static_cast<std::int64_t>(mag);
  return true;
}

// Commas are dropped wherever they stand, so "1,234.5" gives 1234.5. Text left over after the
// number makes the whole conversion fail.
double ParseNumberText(std::string_view s) {
  s = Trim(s);
  std::string clean;
  for (char c : s)
    if (c != ',') clean += c;
  std::string_view t = clean;
  // from_chars does not accept a leading plus sign, so it is removed first.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double d = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), d);
  if (t.empty() || r.ptr != t.data() + t.size() || r.ec == std::errc::invalid_argument) NoForm("a number");
  if (r.ec == std::errc::result_out_of_range) Range("a 64-bit float");
  return d;
}

// Round half to even, then range-check.
std::int64_t RoundedInteger(double d, std::int64_t min, std::int64_t max, const char* what) {
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  double r = std::nearbyint(d);
  // The negated test also rejects NaN, which fails both comparisons. INT64_MAX becomes
  // 9223372036854775808.0 as a double, so that value would pass the upper bound and overflow the
  // cast without the extra check.
  if (!(r >= static_cast<double>(min) && r <= static_cast<double>(max)) || r >= 9223372036854775808.0) Range(what);
  return static_cast<std::int64_t>(r);
}

bool IsIgnored(const Engine::Reflection::MemberInfo& m) { return m.HasAttribute(TypeOf<LKJsonIgnoreAttribute>()); }

// Accepts a number, a numeric text or constant names, and throws on null or an unknown name. Names
// must match exactly, including case.
Value ToEnum(const LKJsonObject& v, Type target) {
  Scalar s = Read(v);
  if (s.k == Scalar::Null) NoForm(target.FullName().c_str());
  // The enum's storage is its underlying integer: the low bytes of n (little-endian).
  auto box = [&](std::int64_t n) { return Value::Copy(target, &n); };
  if (s.k == Scalar::Text) {
    std::int64_t n;
    bool neg;
    std::uint64_t mag;
    if (ParseIntText(s.s, n, neg, mag) && n >= INT32_MIN && n <= INT32_MAX) return box(n);
  }
  // Values that are not text join here by their text form: integer 2 becomes "2" and parses back
  // to 2, while a JSON true becomes "True" and is looked up as a name.
  std::optional<std::string> text = v.AsString();
  if (!text) NoForm(target.FullName().c_str());
  std::int64_t n;
  bool neg;
  std::uint64_t mag;
  if (ParseIntText(*text, n, neg, mag)) return box(n);
  std::int64_t acc = 0;
  std::string_view rest = *text;
  bool any = false;
  while (true) {
    std::size_t comma = rest.find(',');
    std::string_view name = Trim(rest.substr(0, comma));
    bool found = false;
    for (const auto& c : target.EnumConstants())
      if (c.name == name) {
        // Names combine by bitwise or: with constants A = 1 and B = 2, "A, B" gives 3.
        acc |= c.value;
        found = true;
        break;
      }
    if (!found) throw std::invalid_argument("requested value '" + std::string(name) + "' was not found");
    any = true;
    if (comma == std::string_view::npos) break;
    // A comma list is accepted for flags enums only; for others even a valid first name is refused
    // once a comma follows.
    if (!target.IsFlagsEnum()) throw std::invalid_argument("requested value '" + *text + "' was not found");
    rest = rest.substr(comma + 1);
  }
  if (!any) NoForm(target.FullName().c_str());
  return box(acc);
}

Value ToDateTime(const LKJsonObject& v) {
  using Engine::DateTime;
  // The options travel with the value, so the format is that of the value being converted. A
  // custom pattern wins over datetimeFormat, and without options the value is read as Unix
  // seconds.
  const LKJsonOptions* o = v.Options().get();
  bool custom = o && !o->customDatetimeFromatString.empty();
  if (!custom && (!o || o->datetimeFormat == LKJsonOptions::DateTimeFormat::Unix)) {
    // Seconds must lie between 0 and 4294967295. A null reads as 0 and so gives the epoch itself.
    auto secs = ToUnsigned(v, UINT32_MAX);
    return Value::From(DateTime::UnixEpoch().AddTicks(static_cast<std::int64_t>(secs) * DateTime::TicksPerSecond));
  }
  if (!custom && o->datetimeFormat == LKJsonOptions::DateTimeFormat::UnixMilliseconds) {
    // The fraction of a second is dropped, so 1999 milliseconds gives one second after the epoch.
    // The bounds match those of the seconds format.
    double secs = std::trunc(ToDouble(v) / 1000.0);
    if (!(secs >= 0 && secs <= 4294967295.0)) Range("a date-time");
    return Value::From(DateTime::UnixEpoch().AddTicks(static_cast<std::int64_t>(secs) * DateTime::TicksPerSecond));
  }
  std::optional<std::string> text = v.AsString();
  DateTime out;
  if (custom) {
    if (!text || !DateTime::TryParseExact(*text, o->customDatetimeFromatString, out))
      throw std::invalid_argument("text does not match the date-time pattern " + o->customDatetimeFromatString);
    return Value::From(out);
  }
  // Text that cannot be parsed gives a default DateTime here, whereas a custom pattern throws on a
  // mismatch.
  if (!text || !DateTime::TryParse(*text, out)) out = DateTime();
  return Value::From(out);
}

// Serves sets as well as lists. A value that is not a list gives a null Value without a log entry.
Value ToList(const LKJsonObject& v, Type target) {
  const LKJsonList* l = v.AsList();
  if (!l) return Value();
  // One failing item discards the whole container, including the items already added. The failure
  // stops here, so an outer record or list carries on with a null in this place; this includes the
  // depth limit being hit further down.
  try {
    Value out = target.CreateInstance();
    const auto& ops = target.Info()->containerOps;
    Type e = target.ElementType();
    for (const LKJsonObject& item : *l) {
      Value x = To(item, e);
      ops.add(out.Data(), x, Value());
    }
    return out;
  } catch (...) {
    LKJsonLog::Exception(std::current_exception());
    return Value();
  }
}

Value ToMap(const LKJsonObject& v, Type target) {
  const LKJsonMap* m = v.AsDictionary();
  if (!m) return Value();
  try {
    Value out = target.CreateInstance();
    const auto& ops = target.Info()->containerOps;
    Type k = target.KeyType(), e = target.ElementType();
    for (const auto& entry : *m) {
      // Keys are stored as text and go through To like other values, so "12" can become the
      // integer key 12. The key gets the map's options so that a date-time key is read in the
      // right format.
      LKJsonObject key(LKJsonObject(entry.key), v.Options());
      ops.add(out.Data(), To(key, k), To(entry.value, e));
    }
    return out;
  } catch (...) {
    LKJsonLog::Exception(std::current_exception());
    return Value();
  }
}

// A null member value sets pointer members to null and gives other members their empty form.
void SetMember(Type memberType, const Value& x, const std::function<void(const Value&)>& set) {
  if (!x.IsNull()) return set(x);
  // Null is offered first, and only a setter that refuses it with a ReflectionError gets a fresh
  // instance. A list member whose conversion failed in ToList takes this path.
  try {
    set(x);
  } catch (const Engine::Reflection::ReflectionError&) {
    set(memberType.CreateInstance());
  }
}

// Starts from a fresh instance and sets only members found in the JSON map, so the others keep the
// values CreateInstance gave them. JSON names without a matching member are ignored.
Value ToRecord(const LKJsonObject& v, Type target) {
  const LKJsonMap* m = v.AsDictionary();
  if (!m) return Value();
  Value inst = target.CreateInstance();
  // Static fields are included, so converting a record can change state shared by all its
  // instances.
  for (const auto* f : target.GetFields(Binding::Public | Binding::Instance | Binding::Static)) {
    if (IsIgnored(*f) || f->IsReadOnly()) continue;
    if (const LKJsonObject* x = m->Find(f->Name()))
      SetMember(f->FieldType(), To(*x, f->FieldType()), [&](const Value& val) { f->SetValue(inst, val); });
  }
  for (const auto* p : target.GetProperties(Binding::Public | Binding::Instance)) {
    if (IsIgnored(*p) || !p->CanRead() || !p->CanWrite()) continue;
    const LKJsonObject* x = m->Find(p->Name());
    // The exact name is tried first, then the name with its first ASCII letter in lower case:
    // property "MaxCount" also accepts "maxCount". Fields have no such second try.
    if (!x && !p->Name().empty()) {
      std::string lower = p->Name();
      if (lower[0] >= 'A' && lower[0] <= 'Z') lower[0] = char(lower[0] - 'A' + 'a');
      x = m->Find(lower);
    }
    if (x) SetMember(p->PropertyType(), To(*x, p->PropertyType()), [&](const Value& val) { p->SetValue(inst, val); });
  }
  return inst;
}

}  // namespace

// Null is false and a number is true unless it is zero. Text must be true or false in whatever
// case, with outer spaces allowed; "1" as text throws.
bool ToBool(const LKJsonObject& v) {
  Scalar s = Read(v);
  switch (s.k) {
    case Scalar::Null: return false;
    case Scalar::Bool: return s.b;
    case Scalar::Int: return s.i != 0;
    case Scalar::UInt: return s.u != 0;
    case Scalar::Float: return s.d != 0;
    case Scalar::Text: {
      std::string t(Trim(s.s));
      for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (t == "true") return true;
      if (t == "false") return false;
      NoForm("a boolean");
    }
    default: NoForm("a boolean");
  }
}

// Null gives 0, floats are rounded, and text must be a whole number. A result outside min to max
// throws and is never clamped.
std::int64_t ToInteger(const LKJsonObject& v, std::int64_t min, std::int64_t max) {
  Scalar s = Read(v);
  switch (s.k) {
    case Scalar::Null: return 0;
    case Scalar::Bool: return s.b ? 1 : 0;
    case Scalar::Int:
      if (s.i < min || s.i > max) Range("the integer type");
      return s.i;
    case Scalar::UInt:
      // Only the upper bound is compared, which is enough while min is not above zero, and max
      // must not be negative or the cast would turn it into a huge limit.
      if (s.u > static_cast<std::uint64_t>(max)) Range("the integer type");
      return static_cast<std::int64_t>(s.u);
    case Scalar::Float: return RoundedInteger(s.d, min, max, "the integer type");
    case Scalar::Text: {
      std::int64_t n;
      bool neg;
      std::uint64_t mag;
      if (!ParseIntText(s.s, n, neg, mag)) NoForm("an integer");
      // The magnitude is checked as well as n, because n has already wrapped for a positive
      // magnitude above INT64_MAX: 9223372036854775808 is accepted only with a minus sign.
      if ((neg && mag > 9223372036854775808ull) || (!neg && mag > 9223372036854775807ull) || n < min || n > max)
        Range("the integer type");
      return n;
    }
    default: NoForm("an integer");
  }
}

std::uint64_t ToUnsigned(const LKJsonObject& v, std::uint64_t max) {
  Scalar s = Read(v);
  switch (s.k) {
    case Scalar::Null: return 0;
    case Scalar::Bool: return s.b ? 1 : 0;
    case Scalar::Int:
      if (s.i < 0 || static_cast<std::uint64_t>(s.i) > max) Range("the unsigned type");
      return static_cast<std::uint64_t>(s.i);
    case Scalar::UInt:
      if (s.u > max) Range("the unsigned type");
      return s.u;
    case Scalar::Float: {
      double r = std::nearbyint(s.d);
      // UINT64_MAX rounds up to 18446744073709551616.0 as a double, so the last test keeps that
      // value from reaching the cast. A small negative such as -0.4 rounds to zero and passes.
      if (!(r >= 0 && r <= static_cast<double>(max)) || r >= 18446744073709551616.0) Range("the unsigned type");
      return static_cast<std::uint64_t>(r);
    }
    case Scalar::Text: {
      std::int64_t n;
      bool neg;
      std::uint64_t mag;
      if (!ParseIntText(s.s, n, neg, mag)) NoForm("an integer");
      if ((neg && mag != 0) || mag > max || mag == UINT64_MAX) Range("the unsigned type");
      return mag;
    }
    default: NoForm("an integer");
  }
}

double ToDouble(const LKJsonObject& v) {
  Scalar s = Read(v);
  switch (s.k) {
    case Scalar::Null: return 0;
    case Scalar::Bool: return s.b ? 1 : 0;
    case Scalar::Int: return static_cast<double>(s.i);
    case Scalar::UInt: return static_cast<double>(s.u);
    case Scalar::Float: return s.d;
    case Scalar::Text: return ParseNumberText(s.s);
    default: NoForm("a number");
  }
}

char16_t ToChar(const LKJsonObject& v) {
  Scalar s = Read(v);
  switch (s.k) {
    case Scalar::Null: return 0;
    case Scalar::Int:
      if (s.i < 0 || s.i > 0xFFFF) Range("a character");
      return static_cast<char16_t>(s.i);
    case Scalar::Text: {
      if (s.s.empty()) NoForm("a character");
      std::uint32_t cp;
      // The text must be exactly one character that fits one UTF-16 unit. A two-byte "é" passes,
      // while two letters or a code point above 0xFFFF, such as an emoji, are refused.
      std::size_t n = Engine::Reflection::JsonText::DecodeUtf8(s.s.data(), s.s.data() + s.s.size(), cp);
      if (n != s.s.size() || cp > 0xFFFF) NoForm("a character");
      return static_cast<char16_t>(cp);
    }
    default: NoForm("a character");
  }
}

// The order of tests matters: enums, builtins, date-times and nested JSON objects are settled
// first, because whatever is left is treated as a container or else as a record filled by member
// name.
Value To(const LKJsonObject& v, Type target) {
  if (!target) throw std::invalid_argument("no target type");
  DepthGuard depth;
  if (target.IsEnum()) return ToEnum(v, target);
  switch (target.GetBuiltin()) {
    case Builtin::Bool: return Value::From(v.BoolValue() ? *v.BoolValue() : ToBool(v));
    case Builtin::Char: return Value::From(ToChar(v));
    case Builtin::SByte: return Value::From(static_cast<std::int8_t>(ToInteger(v, INT8_MIN, INT8_MAX)));
    case Builtin::Byte: return Value::From(static_cast<std::uint8_t>(ToUnsigned(v, UINT8_MAX)));
    case Builtin::Int16: return Value::From(static_cast<std::int16_t>(ToInteger(v, INT16_MIN, INT16_MAX)));
    case Builtin::UInt16: return Value::From(static_cast<std::uint16_t>(ToUnsigned(v, UINT16_MAX)));
    case Builtin::UInt32: return Value::From(static_cast<std::uint32_t>(ToUnsigned(v, UINT32_MAX)));
    case Builtin::UInt64: return Value::From(ToUnsigned(v, UINT64_MAX));
    case Builtin::Int32: return Value::From(v.AsInt());
    case Builtin::Single: return Value::From(v.AsFloat());
    case Builtin::Int64: return Value::From(v.IntegerValue() ? *v.IntegerValue() : ToInteger(v, INT64_MIN, INT64_MAX));
    case Builtin::Double: return Value::From(v.FloatValue() ? *v.FloatValue() : ToDouble(v));
    case Builtin::String: {
      auto s = v.AsString();
      return s ? Value::From(*s) : Value();
    }
    case Builtin::Object: return v.Raw();
    default: break;
  }
  if (target == TypeOf<Engine::DateTime>()) return ToDateTime(v);
  // The copy is made with null options instead of those of v.
  if (target == TypeOf<LKJsonObject>()) return Value::From(LKJsonObject(v, nullptr));
  switch (target.Container()) {
    case ContainerKind::List:
    case ContainerKind::Set: return ToList(v, target);
    case ContainerKind::Map: return ToMap(v, target);
    default: break;
  }
  return ToRecord(v, target);
}

}  // namespace Lumeko::LKJsonConvert
