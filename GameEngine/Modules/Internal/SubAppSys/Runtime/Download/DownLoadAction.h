// What a download notification is about (DownLoadState.actionId).
#pragma once

#include <cstdint>

namespace Lumeko::Modules::SubAppSys {

enum class DownLoadAction : std::int32_t {
  Start = 1,
  Progress = 2,
  Success = 3,
  Error = 4,
  TimeOut = 5,
  Suspend = 6,
  UnEnough = 7,
  WifiVertify = 8,
};

}  // namespace Lumeko::Modules::SubAppSys
