// Script loader over the module roots of "Framework", "Common" and the sub-app current at creation
// (development builds).
#pragma once

#include <string>
#include <vector>

#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/PathLoaderBase.h"

namespace Lumeko::Modules::SubAppSys {

class SubAppFileLoader : public Framework::XLuas::PathLoaderBase {
 public:
  explicit SubAppFileLoader(std::string suffix = ".lua.txt");
  SubAppFileLoader(std::string prefix, std::string suffix);

  const std::vector<std::string>& modules() const { return modules_; }

 protected:
  std::optional<Framework::XLuas::Bytes> OnLoad(std::string& name) override;

 private:
  std::vector<std::string> modules_;
};

}  // namespace Lumeko::Modules::SubAppSys
