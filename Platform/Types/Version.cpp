// Version parsing and text form.
#include "Platform/Types/Version.h"

#include <charconv>
#include <stdexcept>

namespace Engine {

// Holds a version as four integers, with -1 marking an absent build or revision. The constructor
// enforces that a revision needs a build, so ToString can append the parts in order. Text is read
// by TryParse, which fills the parts from the left; Parse wraps it and turns failure into an
// exception.
Version::Version(int major, int minor, int build, int revision)
    : major_(major), minor_(minor), build_(build), revision_(revision) {
  if (major < 0 || minor < 0 || build < -1 || revision < -1 || (build == -1 && revision != -1))
    throw std::invalid_argument("invalid version parts");
}

bool Version::TryParse(std::string_view text, Version& out) {
  int parts[4] = {0, 0, -1, -1};
  int n = 0;
  std::size_t i = 0;
  while (true) {
    if (n == 4) return false;
    std::size_t dot = text.find('.', i);
    std::string_view part = text.substr(i, dot == std::string_view::npos ? std::string_view::npos : dot - i);
    int v = 0;
    auto r = std::from_chars(part.data(), part.data() + part.size(), v);
    // from_chars must consume the whole part, so "1a", an empty part as in "2." and numbers too
    // big for int all fail. It accepts a minus sign, hence the test for v < 0.
    if (part.empty() || r.ec != std::errc() || r.ptr != part.data() + part.size() || v < 0) return false;
    parts[n++] = v;
    if (dot == std::string_view::npos) break;
    i = dot + 1;
  }
  if (n < 2) return false;
  // Unread parts are still -1, so "2.1" builds (2, 1, -1, -1), which the constructor accepts.
  out = Version(parts[0], parts[1], parts[2], parts[3]);
  return true;
}

Version Version::Parse(std::string_view text) {
  Version v;
  if (!TryParse(text, v)) throw std::invalid_argument("invalid version: " + std::string(text));
  return v;
}

std::string Version::ToString() const {
  std::string s = std::to_string(major_) + "." + std::to_string(minor_);
  if (build_ >= 0) s += "." + std::to_string(build_);
  if (revision_ >= 0) s += "." + std::to_string(revision_);
  return s;
}

LUMEKO_REFLECT(Version) {
  r.Name("System.Version");
  // The defaults repeat those of build and revision in the C++ constructor; keep them in step.
  r.Constructor<int, int, int, int>().Names("major", "minor", "build", "revision").Defaults(-1, -1);
  r.Property("Major", &Version::Major);
  r.Property("Minor", &Version::Minor);
  r.Property("Build", &Version::Build);
  r.Property("Revision", &Version::Revision);
  r.Method("ToString", &Version::ToString);
  r.StaticMethod("Parse", &Version::Parse).Names("input");
}

}  // namespace Engine
