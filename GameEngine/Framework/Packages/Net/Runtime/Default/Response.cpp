// Completion event raising shared by every response type, and the message helper.
#include "GameEngine/Framework/Packages/Net/Runtime/Default/Response.h"

#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"

namespace Lumeko::Net {

std::string ExceptionMessage(const std::exception_ptr& e) {
  if (!e) return {};
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown exception";
  }
}

namespace Default::Detail {

void RaiseComplete(const std::vector<std::pair<std::uint64_t, App::Util::IYieldableAndAwaitable::CompleteHandler>>& handlers) {
  for (const auto& [id, handler] : handlers) {
    try {
      handler();
    } catch (const std::exception& e) {
      // The response is complete already; a failing handler must not complete it again.
      Log::LogManager::GetTypeLogger("Lumeko.Net.Default.Response")->Error("Complete handler failed", e);
    } catch (...) {
      Log::LogManager::GetTypeLogger("Lumeko.Net.Default.Response")->Error("Complete handler failed", std::current_exception());
    }
  }
}

}  // namespace Default::Detail
}  // namespace Lumeko::Net
