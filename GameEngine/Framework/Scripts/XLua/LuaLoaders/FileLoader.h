// Script loader over a file-system file without a leading byte-order mark.
#pragma once

#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/PathLoaderBase.h"

namespace Lumeko::Framework::XLuas {

class FileLoader : public PathLoaderBase {
 public:
  explicit FileLoader(std::string suffix = ".lua.txt") : PathLoaderBase({}, std::move(suffix)) {}
  FileLoader(std::string prefix, std::string suffix) : PathLoaderBase(std::move(prefix), std::move(suffix)) {}

 protected:
  std::optional<Bytes> OnLoad(std::string& name) override;
};

}  // namespace Lumeko::Framework::XLuas
