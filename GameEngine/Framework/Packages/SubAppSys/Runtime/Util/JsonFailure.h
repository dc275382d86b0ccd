// The two error lines the sub-app host writes for a text from scripts or the host that is no usable JSON.
#pragma once

#include <exception>

#include "GameEngine/Framework/Packages/Log/Runtime/ILog.h"

namespace Lumeko::SubAppSys {

inline void LogJsonFailure(Log::ILog& log, const std::exception& e) {
  log.Error("序列化json失败");
  log.Error(e.what());
}

}  // namespace Lumeko::SubAppSys
