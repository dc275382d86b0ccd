// Texts as Lua string literals, for chunks that name a module.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace Lumeko::Framework::XLuas {

// `text` as a double-quoted Lua literal that reads back as exactly the same bytes.
inline std::string LuaQuoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\%03u", static_cast<unsigned>(c));
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace Lumeko::Framework::XLuas
