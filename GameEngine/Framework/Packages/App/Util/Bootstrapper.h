// Registry of packaged modules' start-up routines by module name ("DL", "Request").
//
// Main thread only. A failing routine is logged as an exception entry and reported as false, never
// raised; an unknown name logs "无法找到名为{name}的bootstrapper!".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "GameEngine/Framework/Packages/App/Util/IBootstrapper.h"

namespace Lumeko::App::Util {

class Bootstrapper {
 public:
  static constexpr int INITIALIZE_EXECUTION_ORDER = -2021;

  // Stores the routine under the name, replacing one already stored.
  static void AddBootstrapper(std::string_view moduleName, std::shared_ptr<IBootstrapper> bootstrapper);
  static bool Execute(std::string_view moduleName);
  static void ClearForTests();
};

}  // namespace Lumeko::App::Util
