// A version of two to four dotted non-negative numbers; an absent build or revision is -1.
#pragma once

#include <compare>
#include <string>
#include <string_view>

#include "Platform/Reflection/TypeBuilder.h"

namespace Engine {

class Version {
 public:
  Version() = default;
  Version(int major, int minor, int build = -1, int revision = -1);  // std::invalid_argument when negative

  // "2.1", "2.1.0", "2.1.0.7"; std::invalid_argument for anything else.
  static Version Parse(std::string_view text);
  static bool TryParse(std::string_view text, Version& out);

  int Major() const { return major_; }
  int Minor() const { return minor_; }
  int Build() const { return build_; }
  int Revision() const { return revision_; }
  std::string ToString() const;

  // Compares part by part; an absent part sorts before 0.
  auto operator<=>(const Version&) const = default;

 private:
  int major_ = 0, minor_ = 0, build_ = -1, revision_ = -1;
};
LUMEKO_REFLECTABLE(Version);

}  // namespace Engine
