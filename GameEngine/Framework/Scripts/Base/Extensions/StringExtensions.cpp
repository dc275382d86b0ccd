// Text digests.
#include "GameEngine/Framework/Scripts/Base/Extensions/StringExtensions.h"

#include "Platform/Crypto/Digest.h"

namespace Lumeko::Framework::Extensions {

std::string StringExtensions::ToMD5(std::string_view text, bool upper) {
  std::string hex = Engine::Crypto::Digest::ToHex(Engine::Crypto::Digest::Md5(Engine::Crypto::AsBytes(text)));
  // Only the letters a to f move, by the ASCII distance of 32: 'a' (97) becomes 'A' (65), while
  // digits stay.
  if (upper)
    for (auto& c : hex) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c);
  return hex;
}

std::optional<std::string> StringExtensions::ToMD5(const std::optional<std::string>& text, bool upper) {
  if (!text) return std::nullopt;
  // The explicit string_view selects the overload above; a plain std::string would convert equally
  // well to either parameter type.
  return ToMD5(std::string_view(*text), upper);
}

}  // namespace Lumeko::Framework::Extensions
