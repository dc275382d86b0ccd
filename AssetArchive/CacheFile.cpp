// A small reader and writer for the one fixed shape of the cache, kept apart from the general JSON
// library so a cached start-up stays a single pass over the file.
#include "AssetArchive/CacheFile.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "Platform/Reflection/JsonText.h"

namespace Lumeko::Union::QMR {
namespace {

// Escapes only quotes, backslashes and control bytes; bytes from 0x80 up are copied, so UTF-8 text
// stays as it is. The unsigned cast keeps those bytes out of the control branch. Byte 0x1F is
// written as u001f after a backslash: high digit 1, low digit f.
void PutString(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

// A cursor over text it does not own, so the text must outlive the reader. The calls move p_
// forward and none rewinds it: after a failed String or Integer the parse has to stop, while a
// failed Expect has consumed only whitespace and another character can be tried.
class Reader {
 public:
  explicit Reader(std::string_view t) : t_(t) {}

  bool Done() {
    Skip();
    return p_ == t_.size();
  }

  bool Expect(char c) {
    Skip();
    if (p_ < t_.size() && t_[p_] == c) {
      ++p_;
      return true;
    }
    return false;
  }

  bool String(std::string& out) {
    out.clear();
    if (!Expect('"')) return false;
    std::size_t start = p_;
    // Fast path: no escapes.
    while (p_ < t_.size() && t_[p_] != '"' && t_[p_] != '\\' && static_cast<unsigned char>(t_[p_]) >= 0x20) ++p_;
    out.assign(t_.substr(start, p_ - start));
    // For a string without escapes the first character here is the closing quote. Otherwise
    // decoding continues from the first backslash, and running out of text before a quote is a
    // failure.
    while (p_ < t_.size()) {
      char c = t_[p_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (p_ >= t_.size()) return false;
      char e = t_[p_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t cp = 0;
          if (!Hex4(cp)) return false;
          // A high surrogate must be followed at once by an escaped low one: D83D and DE00 give
          // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A half on its own is refused, as it has no
          // valid UTF-8 form.
          if (cp >= 0xD800 && cp < 0xDC00) {
            std::uint32_t lo = 0;
            if (p_ + 2 > t_.size() || t_[p_] != '\\' || t_[p_ + 1] != 'u') return false;
            p_ += 2;
            if (!Hex4(lo) || lo < 0xDC00 || lo >= 0xE000) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          } else if (cp >= 0xDC00 && cp < 0xE000) {
            return false;
          }
          Engine::Reflection::JsonText::AppendUtf8(out, cp);
          break;
        }
        default: return false;
      }
    }
    return false;
  }

  bool Integer(std::int64_t& v) {
    Skip();
    std::size_t start = p_;
    if (p_ < t_.size() && t_[p_] == '-') ++p_;
    while (p_ < t_.size() && t_[p_] >= '0' && t_[p_] <= '9') ++p_;
    // from_chars rejects an empty range, a lone minus and a value beyond 64 bits. A fraction such
    // as 1.5 stops at the point, and the caller's next Expect then fails.
    auto r = std::from_chars(t_.data() + start, t_.data() + p_, v);
    return r.ec == std::errc() && r.ptr == t_.data() + p_ && p_ > start;
  }

  // "key": with the key read into `key`.
  bool Key(std::string& key) { return String(key) && Expect(':'); }

 private:
  void Skip() {
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\n' || t_[p_] == '\r' || t_[p_] == '\t')) ++p_;
  }

  bool Hex4(std::uint32_t& v) {
    if (p_ + 4 > t_.size()) return false;
    v = 0;
    for (int k = 0; k < 4; ++k) {
      char c = t_[p_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<std::uint32_t>(c - 'A' + 10);
      else return false;
    }
    return true;
  }

  std::string_view t_;
  std::size_t p_ = 0;
};

// Reads "[a, b, ...]" calling `item` for each element.
template <class F>
bool List(Reader& r, F item) {
  // `item` must consume exactly one element. It runs again after each comma, so a trailing comma
  // fails on the closing bracket, while "[]" is accepted by the early return.
  if (!r.Expect('[')) return false;
  if (r.Expect(']')) return true;
  do {
    if (!item()) return false;
  } while (r.Expect(','));
  return r.Expect(']');
}

// Keys may come in any order, but a repeated or unknown one falls through to the last branch and
// fails. Negative numbers pass here; CacheUsable refuses them later.
bool Entry(Reader& r, EntryInfo& e) {
  if (!r.Expect('{')) return false;
  bool name = false, zip = false, index = false, size = false;
  std::string key;
  do {
    if (!r.Key(key)) return false;
    std::int64_t v = 0;
    if (key == "fullName" && !name) {
      if (!r.String(e.fullName)) return false;
      name = true;
    } else if (key == "zipIndex" && !zip) {
      // Checked before narrowing: 4294967296 would otherwise become 0 and name the first archive.
      if (!r.Integer(v) || v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
      e.zipIndex = static_cast<std::int32_t>(v);
      zip = true;
    } else if (key == "entryIndex" && !index) {
      if (!r.Integer(e.entryIndex)) return false;
      index = true;
    } else if (key == "size" && !size) {
      if (!r.Integer(e.size)) return false;
      size = true;
    } else {
      return false;
    }
  } while (r.Expect(','));
  return r.Expect('}') && name && zip && index && size;
}

}  // namespace

// Parse accepts exactly the keys written here, so a new key needs a change in both. The reserve is
// an estimate that saves regrowth: 10 entries ask for 1088 bytes.
std::string CacheFile::Write(const CacheInfo& info) {
  std::string out;
  out.reserve(128 + info.entryInfos.size() * 96);
  out += "{\"version\":";
  PutString(out, info.version);
  out += ",\"language\":";
  PutString(out, info.language);
  out += ",\"dataPath\":";
  PutString(out, info.dataPath);
  out += ",\"zipPaths\":[";
  for (std::size_t i = 0; i < info.zipPaths.size(); ++i) {
    if (i) out += ',';
    PutString(out, info.zipPaths[i]);
  }
  out += "],\"entryInfos\":[";
  for (std::size_t i = 0; i < info.entryInfos.size(); ++i) {
    const EntryInfo& e = info.entryInfos[i];
    if (i) out += ',';
    out += "{\"fullName\":";
    PutString(out, e.fullName);
    out += ",\"zipIndex\":" + std::to_string(e.zipIndex);
    out += ",\"entryIndex\":" + std::to_string(e.entryIndex);
    out += ",\"size\":" + std::to_string(e.size);
    out += '}';
  }
  out += "]}";
  return out;
}

std::optional<CacheInfo> CacheFile::Parse(std::string_view text) {
  // Skips a UTF-8 byte order mark, which Expect would not take for whitespace.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Reader r(text);
  CacheInfo info;
  if (!r.Expect('{')) return std::nullopt;
  bool seen[5] = {};
  std::string key;
  do {
    if (!r.Key(key)) return std::nullopt;
    int slot = key == "version" ? 0 : key == "language" ? 1 : key == "dataPath" ? 2 : key == "zipPaths" ? 3 : key == "entryInfos" ? 4 : -1;
    // Slot -1 is an unknown key; testing it first keeps it from indexing `seen`. A second
    // "version" finds seen[0] set and fails.
    if (slot < 0 || seen[slot]) return std::nullopt;
    seen[slot] = true;
    bool ok = false;
    switch (slot) {
      case 0: ok = r.String(info.version); break;
      case 1: ok = r.String(info.language); break;
      case 2: ok = r.String(info.dataPath); break;
      case 3: ok = List(r, [&] { return r.String(info.zipPaths.emplace_back()); }); break;
      case 4: ok = List(r, [&] { return Entry(r, info.entryInfos.emplace_back()); }); break;
    }
    if (!ok) return std::nullopt;
  } while (r.Expect(','));
  // Done refuses text after the object, and a file cut short lacks the closing brace, so neither
  // yields an index.
  if (!r.Expect('}') || !r.Done()) return std::nullopt;
  for (bool s : seen) {
    if (!s) return std::nullopt;
  }
  return info;
}

}  // namespace Lumeko::Union::QMR
