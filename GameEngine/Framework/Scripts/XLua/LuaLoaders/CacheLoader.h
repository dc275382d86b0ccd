// Script loader over the Lua text cache of the loading service; hands back the full name always.
#pragma once

#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/PathLoaderBase.h"

namespace Lumeko::Framework::XLuas {

class CacheLoader : public PathLoaderBase {
 public:
  explicit CacheLoader(std::string suffix = ".lua.bytes") : PathLoaderBase({}, std::move(suffix)) {}
  CacheLoader(std::string prefix, std::string suffix) : PathLoaderBase(std::move(prefix), std::move(suffix)) {}

 protected:
  std::optional<Bytes> OnLoad(std::string& name) override;
};

}  // namespace Lumeko::Framework::XLuas
