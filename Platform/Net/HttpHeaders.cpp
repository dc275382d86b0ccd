/*
 * Finds header fields by name without regard to ASCII case and parses the lengths and ranges that
 * downloads read. Get returns the first match, and the numeric readers pass its text through Trim
 * and ParseCount, giving nullopt for malformed text rather than a partial number.
 * AcceptsByteRanges instead walks every field of its name, since the list may be split over
 * several.
 */
#include "Platform/Net/HttpHeaders.h"

#include <charconv>
#include <strings.h>

namespace Engine::Net {
namespace {

// Folds only A to Z by hand, so the result does not depend on the locale.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A non-negative decimal that must fill the whole text.
std::optional<std::int64_t> ParseCount(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first character it cannot use, so "12x" fails the end test; overflow
  // sets ec, and "-5" parses but fails the sign test.
  if (ec != std::errc() || p != s.data() + s.size() || v < 0) return std::nullopt;
  return v;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::string> HttpHeaders::Get(std::string_view name) const {
  for (const auto& [n, v] : fields_)
    if (EqualsNoCase(n, name)) return v;
  return std::nullopt;
}

std::optional<std::int64_t> HttpHeaders::ContentLength() const {
  auto v = Get("Content-Length");
  if (!v) return std::nullopt;
  return ParseCount(Trim(*v));
}

std::string HttpHeaders::ETag() const { return Get("ETag").value_or(std::string()); }

std::optional<ContentRange> HttpHeaders::GetContentRange() const {
  auto v = Get("Content-Range");
  if (!v) return std::nullopt;
  return ParseContentRange(*v);
}

std::optional<ContentRange> HttpHeaders::ParseContentRange(std::string_view value) {
  value = Trim(value);
  constexpr std::string_view unit = "bytes ";
  if (value.size() < unit.size() || !EqualsNoCase(value.substr(0, unit.size()), unit)) return std::nullopt;
  value = Trim(value.substr(unit.size()));
  auto slash = value.find('/');
  auto dash = value.find('-');
  if (slash == std::string_view::npos || dash == std::string_view::npos || dash > slash) return std::nullopt;
  auto first = ParseCount(Trim(value.substr(0, dash)));
  // In "0-99/500" the dash is at 1 and the slash at 4, so this takes 2 characters from index 2:
  // "99".
  auto last = ParseCount(Trim(value.substr(dash + 1, slash - dash - 1)));
  if (!first || !last || *last < *first) return std::nullopt;
  ContentRange r{*first, *last, -1};
  auto total = Trim(value.substr(slash + 1));
  if (total != "*") {
    auto t = ParseCount(total);
    // Positions count from zero and last is inclusive, so a total of 500 allows a last of 499 at
    // most.
    if (!t || *t <= *last) return std::nullopt;
    r.total = *t;
  }
  return r;
}

bool HttpHeaders::AcceptsByteRanges() const {
  for (const auto& [n, v] : fields_) {
    if (!EqualsNoCase(n, "Accept-Ranges")) continue;
    std::string_view rest = v;
    while (!rest.empty()) {
      auto comma = rest.find(',');
      // Without a comma, substr takes all that is left. "none, Bytes" matches on its second item,
      // after trimming and case folding.
      if (EqualsNoCase(Trim(rest.substr(0, comma)), "bytes")) return true;
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return false;
}

}  // namespace Engine::Net
