// Launch-wide flags of the sub-app host that lower layers read.
#pragma once

namespace Lumeko::SubAppSys {

class Global {
 public:
  // True for the release launch (the active scene at "LoadGame" was "_Initialization"); set by start-up.
  static inline bool isBundle = false;
};

}  // namespace Lumeko::SubAppSys
