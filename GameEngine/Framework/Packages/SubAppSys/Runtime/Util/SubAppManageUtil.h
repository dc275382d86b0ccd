// Module names of the sub-app host (the rest of its file helpers comes with the sub-app host).
#pragma once

namespace Lumeko::SubAppSys {

class SubAppManageUtil {
 public:
  static constexpr const char* MAIN_NAME = "Main";
};

}  // namespace Lumeko::SubAppSys
