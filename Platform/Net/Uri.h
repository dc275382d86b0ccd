// Address checks and escaping shared by the HTTP layers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Engine::Net {

class Uri {
 public:
  // An absolute URL as libcurl parses it: scheme lower-cased, port filled with the scheme's default.
  struct Parts {
    std::string scheme, host, port, path;
    // Same scheme, host and port: where a credential given for one may also go.
    bool SameOrigin(const Parts& other) const {
      return scheme == other.scheme && host == other.host && port == other.port;
    }
  };
  // Nothing for a text that is no absolute URL with a host (or when libcurl cannot be loaded).
  static std::optional<Parts> Parse(std::string_view url);
  // `reference` (absolute, or relative as a Location field may be) resolved against `base`; nothing
  // when either cannot be parsed.
  static std::optional<std::string> Resolve(std::string_view base, std::string_view reference);
  // An absolute URL with scheme ftp or ftps and a host.
  static bool IsFtpUrl(std::string_view url);
  // An absolute URL with scheme http or https (case-insensitive) and a host, as libcurl parses it; false
  // when libcurl cannot be loaded, as nothing could fetch it then.
  static bool IsHttpUrl(std::string_view url);
  // Percent-encodes every byte outside the RFC 3986 unreserved set (A-Z a-z 0-9 - . _ ~), upper-case
  // hex; a space becomes %20. Safe for a query key or value and for a path segment.
  static std::string EscapeDataString(std::string_view text);
};

}  // namespace Engine::Net
