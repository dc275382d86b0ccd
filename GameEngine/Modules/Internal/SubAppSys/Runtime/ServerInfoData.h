// Relayed GET requests for scripts: query parameters given as a JSON text, the result handed back as
// JSON text.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Platform/Async/Task.h"

namespace Lumeko::Modules::SubAppSys {

struct ServerResult {
  bool Success = false;
  std::string Result;
};

class ServerInfoData {
 public:
  using Callback = std::function<void(bool success, const std::string& result)>;

  // RequestForSuccess, then the callback (when given) with its two values; answers Success. An error of
  // the callback fails the task.
  static Engine::Async::Task<bool> RequestAsync(std::string url, std::optional<std::string> info = std::nullopt,
                                                Callback callback = nullptr);
  // (false, "") at once for no address, no parameters or parameters that are no JSON object (the last
  // logged), and for a relayed request that fails.
  static Engine::Async::Task<ServerResult> RequestForSuccess(std::string url, std::optional<std::string> info = std::nullopt);
};

}  // namespace Lumeko::Modules::SubAppSys
