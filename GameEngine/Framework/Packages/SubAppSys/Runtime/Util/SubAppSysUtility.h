// The sub-app host's utility operations that the host-bridge code calls.
#pragma once

namespace Lumeko::SubAppSys {

class SubAppSysUtility {
 public:
  // The integer view of "util/getAge4Umeng"; -1 on failure.
  static int GetAge4Umeng();
};

}  // namespace Lumeko::SubAppSys
