// The one notification record the download manager hands to the script callback, the same object every
// time. Each notification overwrites only the fields it names; the others keep their earlier values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/App/SubAppSystem/Data/BundleSubAppDataModel.h"

namespace Lumeko::Modules::SubAppSys {

class DownLoadState {
 public:
  std::int32_t actionId = 1;  // a DownLoadAction
  std::string message;        // never written by the manager
  std::string moduleId;
  std::int32_t errorCode = 0;  // 1 failed, 2 cancelled (failure notifications only)
  float progress = 0;
  bool success = false;
  // A snapshot of the waiting queue; null until a notification sets it.
  std::optional<std::vector<App::SubAppModel>> downloadArray;

  void Reset(const std::string& moduleID) { moduleId = moduleID; }
};

}  // namespace Lumeko::Modules::SubAppSys
