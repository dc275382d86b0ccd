/*
 * Brings caller paths into the form the package index stores, and joins and wildcard-matches
 * names. NormalizeRelativePath walks a path once with a small state machine and returns it with a
 * leading "/" and its dot segments resolved, or throws. WildcardMatch works on code points folded
 * by NameComparer, so it ignores case as the index order does. The functions share no state and
 * can be called in any order.
 */
#include "AssetArchive/PathHelper.h"

#include <vector>

#include "AssetArchive/IOException.h"
#include "AssetArchive/NameComparer.h"
#include "Platform/Text/ArgumentException.h"

namespace Lumeko::Union::QMR {
namespace {

bool IsInvalid(unsigned char c) {
  return c < 32 || c == '"' || c == '<' || c == '>' || c == '|' || c == '*' || c == ':' || c == '?';
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Splits into code points as UTF-8 text (malformed bytes as themselves) for the wildcard walk.
std::vector<char32_t> CodePoints(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
    char32_t cp = b;
    std::size_t len = 1;
    if (extra > 0 && i + static_cast<std::size_t>(extra) < s.size()) {
      // The shifted mask drops the length bits of the lead byte: C3 A9 gives (3 << 6) | 0x29 =
      // 0xE9. When a continuation byte is wrong, `ok` ends false and the lead byte alone is used.
      char32_t v = b & (0x3F >> extra);
      bool ok = true;
      for (int k = 1; k <= extra && ok; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        ok = (c & 0xC0) == 0x80;
        v = (v << 6) | (c & 0x3F);
      }
      if (ok) {
        cp = v;
        len = static_cast<std::size_t>(extra) + 1;
      }
    }
    out.push_back(NameComparer::Fold(cp));
    i += len;
  }
  return out;
}

}  // namespace

// Dots are held back in `state` until the next character shows whether they are a segment or part
// of a name. "a/./b/../c" grows to "/a/b/", the ".." cuts it to "/a/", and the result is "/a/c".
std::string PathHelper::NormalizeRelativePath(std::string_view r, bool forceTrailingSlash) {
  if (r.empty()) throw Engine::ArgumentException("Empty or null", "relative");
  std::string out = "/";
  out.reserve(r.size() + 2);
  std::size_t begin = 0, end = r.size();
  // One pair of enclosing quotes is dropped. An input of just two quotes is too short for that and
  // throws as invalid characters.
  if (r.size() >= 3 && r.front() == '"' && r.back() == '"') {
    begin = 1;
    end = r.size() - 1;
  }
  NormalizeState state = NormalizeState::PrevSlash;
  // Runs one step past the last character with a virtual slash, so the last segment is settled by
  // the same code; that slash is written only when forceTrailingSlash is set.
  for (std::size_t i = begin; i <= end; ++i) {
    const bool atEnd = i == end;
    const char c = atEnd ? '/' : r[i];
    if (atEnd || IsSeparator(c)) {
      switch (state) {
        case NormalizeState::PrevSlash:
        case NormalizeState::PrevDot:
          break;
        case NormalizeState::PrevDoubleDot: {
          // `out` ends in a slash here, so past this test it is at least as long as "/x/" and
          // size() - 2 below cannot wrap.
          if (out == "/") {
            throw IOException("Invalid path: double dot error (before " + std::to_string(i) + "):" + std::string(r));
          }
          std::size_t cut = out.rfind('/', out.size() - 2);
          out.resize(cut + 1);
          break;
        }
        case NormalizeState::NothingSpecial:
          if (!atEnd || forceTrailingSlash) out += '/';
          break;
      }
      state = NormalizeState::PrevSlash;
    } else if (c == '.') {
      switch (state) {
        case NormalizeState::PrevSlash: state = NormalizeState::PrevDot; break;
        case NormalizeState::PrevDot: state = NormalizeState::PrevDoubleDot; break;
        case NormalizeState::PrevDoubleDot:
          out += "...";
          state = NormalizeState::NothingSpecial;
          break;
        case NormalizeState::NothingSpecial: out += '.'; break;
      }
    } else {
      if (state == NormalizeState::PrevDoubleDot) out += "..";
      if (state == NormalizeState::PrevDot) out += '.';
      if (IsInvalid(static_cast<unsigned char>(c))) throw IOException("Invalid characters:" + std::string(r));
      out += c;
      state = NormalizeState::NothingSpecial;
    }
  }
  return out;
}

std::string PathHelper::FixTrailingDirectorySeparators(std::string_view path) {
  if (path.size() <= 1 || !IsSeparator(path[path.size() - 1]) || !IsSeparator(path[path.size() - 2])) {
    return std::string(path);
  }
  char last = path.back();
  std::size_t n = path.size();
  while (n > 0 && IsSeparator(path[n - 1])) --n;
  return std::string(path.substr(0, n)) + last;
}

std::string PathHelper::CombineSlash(std::string_view a, std::string_view b) {
  if (b.empty()) return std::string(a);
  // A `b` that starts with "/" replaces `a`: "x" and "/y" give "/y".
  if (a.empty() || b.front() == '/') return std::string(b);
  if (IsSeparator(a.back())) return std::string(a) + std::string(b);
  return std::string(a) + "/" + std::string(b);
}

bool PathHelper::WildcardMatch(std::string_view pattern, std::string_view name) {
  const std::vector<char32_t> p = CodePoints(pattern), s = CodePoints(name);
  // Greedy walk with one backtrack point per "*": linear in practice, never exponential.
  std::size_t pi = 0, si = 0, starP = std::string_view::npos, starS = 0;
  // On a mismatch the last "*" takes one more character and matching resumes after it. For "a*c"
  // on "abbc" the star first takes nothing, then "b", then "bb", and "c" matches. A name
  // containing a newline never matches, since no branch steps over one.
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starS = si;
    } else if (pi < p.size() && s[si] != '\n' && (p[pi] == '?' || p[pi] == s[si])) {
      ++pi;
      ++si;
    } else if (starP != std::string_view::npos && s[starS] != '\n') {
      pi = starP + 1;
      si = ++starS;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace Lumeko::Union::QMR
