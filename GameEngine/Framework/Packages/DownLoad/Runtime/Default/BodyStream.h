// Opening a download's response on a copy thread, with the header wait the engine chooses.
//
// The header wait is chosen here, for every request the engine sends (HEAD probes and body GETs):
// DL::defaultRequestTimeout seconds, read when the request is sent. It bounds the time until the
// response headers arrive; from then on the tokens' idle time-out (re-armed per chunk) takes over.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/DownloadTokens.h"
#include "Platform/Net/HttpRequest.h"
#include "Platform/Net/HttpStream.h"

namespace Lumeko::DownLoad::Default {

std::chrono::milliseconds HeaderWait();

struct OpenedBody {
  enum class Outcome { Answered, Cancelled, TimedOut, NetworkFailed };
  Outcome outcome = Outcome::NetworkFailed;
  std::string errorText;
  Engine::Net::HttpStream stream;
};

// Blocks the calling (copy) thread until the headers arrive, the header wait passes, the tokens stop
// or the transport fails. The stream stays tied to the tokens while its body is read.
OpenedBody OpenBody(Engine::Net::HttpRequest request, const std::shared_ptr<DownloadTokens>& tokens);

// The strong entity tags a ranged request may name in If-Range (quoted, not weak, under 256 bytes).
bool IsUsableStrongTag(const std::string& tag);

}  // namespace Lumeko::DownLoad::Default
