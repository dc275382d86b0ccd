/*
 * Checks and resolves relative paths purely as text, without touching the file system.
 * NormalizeRelative rewrites a path segment by segment and JoinInside builds on it, while
 * IsNormalRelative only tests and IsSafeName narrows that test to one segment. Both routes share
 * one set of refused characters.
 */
#include "Platform/Files/SafePath.h"

#include <vector>

namespace Engine::Files {
namespace {

bool IsRefusedChar(unsigned char c) {
  // Taken as unsigned, bytes from 0x80 up pass, so UTF-8 names are accepted.
  return c < 0x20 || c == 0x7F || c == '\\' || c == ':' || c == '?' || c == '*' || c == '"' || c == '<' ||
         c == '>' || c == '|';
}

}  // namespace

std::optional<std::string> NormalizeRelative(std::string_view relative) {
  if (relative.empty() || relative.front() == '/') return std::nullopt;
  for (unsigned char c : relative) {
    if (IsRefusedChar(c)) return std::nullopt;
  }
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t slash = relative.find('/', start);
    if (slash == std::string_view::npos) slash = relative.size();
    std::string_view part = relative.substr(start, slash - start);
    if (part == "..") {
      // Nothing left to climb out of: in "a/../../x" the first ".." removes "a" and the second
      // ends here.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string out;
  for (std::string_view part : parts) {
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

bool IsNormalRelative(std::string_view relative) {
  if (relative.empty() || relative.front() == '/') return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = relative.find('/', start);
    std::string_view part = relative.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (unsigned char c : part) {
      if (IsRefusedChar(c)) return false;
    }
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::optional<std::filesystem::path> JoinInside(const std::filesystem::path& root, std::string_view relative) {
  auto normal = NormalizeRelative(relative);
  if (!normal) return std::nullopt;
  // An empty result, as from "a/..", means the root itself; joining it would add a trailing slash.
  return normal->empty() ? root : root / *normal;
}

bool IsSafeName(std::string_view name) { return name.find('/') == std::string_view::npos && IsNormalRelative(name); }

}  // namespace Engine::Files
