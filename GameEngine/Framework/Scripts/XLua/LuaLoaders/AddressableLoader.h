// Script loader over a blocking text-asset load of the full name (only "MainGame" and "GameEngine" names), which it then gives to the Lua text cache.
#pragma once

#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/PathLoaderBase.h"

namespace Lumeko::Framework::XLuas {

class AddressableLoader : public PathLoaderBase {
 public:
  explicit AddressableLoader(std::string suffix = ".lua.bytes") : PathLoaderBase({}, std::move(suffix)) {}
  AddressableLoader(std::string prefix, std::string suffix) : PathLoaderBase(std::move(prefix), std::move(suffix)) {}

 protected:
  std::optional<Bytes> OnLoad(std::string& name) override;
};

}  // namespace Lumeko::Framework::XLuas
