// Base64 (standard alphabet, "=" padding, no line breaks) over OpenSSL's block coder.
#pragma once

#include <string>
#include <string_view>

#include "Platform/Crypto/Bytes.h"

namespace Engine::Crypto {

class Base64 {
 public:
  static std::string Encode(ByteView data);
  // Blanks (space, tab, CR, LF) are ignored, as the platform's decoder does. Anything else that is not
  // whole Base64 quads with padding only at the end throws FormatError.
  static Bytes Decode(std::string_view text);
};

}  // namespace Engine::Crypto
