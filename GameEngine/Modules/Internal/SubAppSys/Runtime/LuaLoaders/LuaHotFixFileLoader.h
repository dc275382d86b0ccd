// Script loader over the game patch folder: the current sub-app's, then "Common", then "Framework".
//
// The folder's "*.lua" files are listed once, when the loader is made; later files are not seen.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/PathLoaderBase.h"

namespace Lumeko::Modules::SubAppSys {

class LuaHotFixFileLoader : public Framework::XLuas::PathLoaderBase {
 public:
  explicit LuaHotFixFileLoader(std::string suffix = ".lua.txt") : PathLoaderBase({}, std::move(suffix)) {}
  LuaHotFixFileLoader(std::string prefix, std::string suffix) : PathLoaderBase(std::move(prefix), std::move(suffix)) {}
  LuaHotFixFileLoader(std::string prefix, std::string suffix, std::string patchFolder);

  const std::vector<std::string>& modules() const { return modules_; }

 protected:
  std::optional<Framework::XLuas::Bytes> OnLoad(std::string& name) override;

 private:
  std::string folder_;
  std::vector<std::string> modules_;
  std::set<std::string> files_;
};

}  // namespace Lumeko::Modules::SubAppSys
