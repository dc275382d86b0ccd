// Text helpers of the framework base.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Lumeko::Framework::Extensions {

struct StringExtensions {
  // MD5 of the text's UTF-8 bytes as 32 hexadecimal digits ("X2" per byte when upper, "x2" otherwise);
  // null gives null, an empty text the digest of zero bytes.
  static std::optional<std::string> ToMD5(const std::optional<std::string>& text, bool upper);
  static std::string ToMD5(std::string_view text, bool upper);
};

}  // namespace Lumeko::Framework::Extensions
