// Script loader over the registered script roots; hands back the full name always.
#pragma once

#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/PathLoaderBase.h"

namespace Lumeko::Framework::XLuas {

class DirectoryLoader : public PathLoaderBase {
 public:
  DirectoryLoader(std::string prefix, std::string suffix) : PathLoaderBase(std::move(prefix), std::move(suffix)) {}

 protected:
  std::optional<Bytes> OnLoad(std::string& name) override;
};

}  // namespace Lumeko::Framework::XLuas
