// An ordered list of HTTP header fields with case-insensitive lookup and the typed fields downloads read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine::Net {

// "bytes first-last/total"; total is -1 for "*".
struct ContentRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t total = -1;
  friend bool operator==(const ContentRange&, const ContentRange&) = default;
};

class HttpHeaders {
 public:
  using Field = std::pair<std::string, std::string>;

  void Add(std::string name, std::string value) { fields_.emplace_back(std::move(name), std::move(value)); }
  void Clear() { fields_.clear(); }
  const std::vector<Field>& Fields() const { return fields_; }
  bool Empty() const { return fields_.empty(); }

  // The first field of that name (case-insensitive), if any.
  std::optional<std::string> Get(std::string_view name) const;
  bool Has(std::string_view name) const { return Get(name).has_value(); }

  // Content-Length as a non-negative integer; absent or malformed gives nullopt.
  std::optional<std::int64_t> ContentLength() const;
  // ETag exactly as sent (quotes and any W/ prefix kept); empty when absent.
  std::string ETag() const;
  // Content-Range of a 206 reply; malformed or unsatisfied forms give nullopt.
  std::optional<ContentRange> GetContentRange() const;
  // Accept-Ranges names "bytes".
  bool AcceptsByteRanges() const;

  static bool IsWeakEntityTag(std::string_view tag) { return tag.starts_with("W/"); }
  static std::optional<ContentRange> ParseContentRange(std::string_view value);

 private:
  std::vector<Field> fields_;
};

}  // namespace Engine::Net
