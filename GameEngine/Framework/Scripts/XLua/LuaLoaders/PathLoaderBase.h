// Base of loaders that map a module name to a path: prefix + name with "." as "/", then the suffix.
//
// The prefix is normalised ("\" to "/", a trailing "/" added) and is part of the replacement; the
// suffix is appended after it, so its dots stay. One reusable buffer per loader: main thread only.
#pragma once

#include <string>
#include <string_view>

#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/LoaderBase.h"

namespace Lumeko::Framework::XLuas {

class PathLoaderBase : public LoaderBase {
 public:
  PathLoaderBase(std::string prefix, std::string suffix);

  const std::string& prefix() const { return prefix_; }
  const std::string& suffix() const { return suffix_; }
  virtual std::string GetFullname(std::string_view name);

  // UTF-8 bytes of a text without a leading byte-order mark.
  static Bytes WithoutBom(std::string_view text);

 protected:
  std::string prefix_;
  std::string suffix_ = ".lua.txt";

 private:
  std::string sb_;
};

}  // namespace Lumeko::Framework::XLuas
