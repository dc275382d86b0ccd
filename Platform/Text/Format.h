// Composite formatting with numbered placeholders: "{0}", "{1,8}", "{0:x2}", "{{" and "}}" for braces.
//
// The system's fixed messages use this form, so their texts can be written as they stand. An argument is
// any value with a text form: texts, numbers, booleans ("True"/"False"), null (empty text), or a type
// that provides `std::string ToString() const`. A placeholder whose index has no argument, or a
// malformed placeholder, fails with FormatException; nothing is written half-way.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Platform/Text/FormatException.h"

namespace Engine::Text {

// One argument, already reduced to a kind the formatter knows.
class FormatArg {
 public:
  enum class Kind { Null, Text, Int, UInt, Float, Bool };

  FormatArg() = default;
  FormatArg(std::nullptr_t) {}                                      // NOLINT
  FormatArg(const char* s) : kind_(s ? Kind::Text : Kind::Null), text_(s ? s : "") {}  // NOLINT
  FormatArg(std::string_view s) : kind_(Kind::Text), text_(s) {}    // NOLINT
  FormatArg(const std::string& s) : kind_(Kind::Text), text_(s) {}  // NOLINT
  FormatArg(bool b) : kind_(Kind::Bool), u_(b ? 1 : 0) {}           // NOLINT
  template <std::signed_integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  FormatArg(T v) : kind_(Kind::Int), i_(static_cast<std::int64_t>(v)) {}  // NOLINT
  template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>)
  FormatArg(T v) : kind_(Kind::UInt), u_(static_cast<std::uint64_t>(v)) {}  // NOLINT
  FormatArg(char c) : kind_(Kind::Text), text_(1, c) {}                    // NOLINT
  FormatArg(float v) : kind_(Kind::Float), d_(v), single_(true) {}          // NOLINT
  FormatArg(double v) : kind_(Kind::Float), d_(v) {}                        // NOLINT
  template <typename T>
    requires requires(const T& t) {
      { t.ToString() } -> std::convertible_to<std::string>;
    }
  FormatArg(const T& v) : kind_(Kind::Text), text_(v.ToString()) {}  // NOLINT

  // The text of this argument under a format item's format text ("", "x2", "X8", "D3", "F2", "N0", ...).
  std::string ToText(std::string_view spec) const;

 private:
  Kind kind_ = Kind::Null;
  std::string text_;
  std::int64_t i_ = 0;
  std::uint64_t u_ = 0;
  double d_ = 0;
  bool single_ = false;
};

std::string FormatList(std::string_view format, const std::vector<FormatArg>& args);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
  return FormatList(format, std::vector<FormatArg>{FormatArg(args)...});
}

// The shortest text that reads back as the same number ("1.5", "2", "1E+20" style is not used:
// large and small magnitudes use "e" exponents as the standard library writes them).
std::string NumberText(double v, bool single = false);

}  // namespace Engine::Text
