// Address checks and escaping shared by the HTTP layers.
#pragma once

#include <string>
#include <string_view>

namespace Engine::Net {

class Uri {
 public:
  // An absolute URL with scheme http or https (case-insensitive) and a host, as libcurl parses it; false
  // when libcurl cannot be loaded, as nothing could fetch it then.
  static bool IsHttpUrl(std::string_view url);
  // Percent-encodes every byte outside the RFC 3986 unreserved set (A-Z a-z 0-9 - . _ ~), upper-case
  // hex; a space becomes %20. Safe for a query key or value and for a path segment.
  static std::string EscapeDataString(std::string_view text);
};

}  // namespace Engine::Net
