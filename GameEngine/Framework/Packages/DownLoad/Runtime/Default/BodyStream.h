// Opening a download's response on a copy thread, with the header wait the engine chooses.
//
// The header wait is chosen here, for every request the engine sends (HEAD probes and body GETs):
// DL::defaultRequestTimeout seconds, read when the request is sent. It bounds the time until the
// response headers arrive; from then on the tokens' idle time-out (re-armed per chunk) takes over.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/DownloadTokens.h"
#include "Platform/Net/HttpRequest.h"
#include "Platform/Net/HttpStream.h"

namespace Lumeko::DownLoad::Default {

std::chrono::milliseconds HeaderWait();

// What ends a body transfer besides the transport: the stop of the tokens it is read under, or an
// abort of its own. A body handed to another downloader goes on under that one's tokens. Polled by
// the reading thread, set from any.
class BodyControl {
 public:
  explicit BodyControl(std::shared_ptr<DownloadTokens> tokens) : tokens_(std::move(tokens)) {}
  bool Stopped() const;
  std::shared_ptr<DownloadTokens> Tokens() const;
  void Abort() { abort_ = true; }
  void HandOver(std::shared_ptr<DownloadTokens> tokens);

 private:
  mutable std::mutex lock_;
  std::shared_ptr<DownloadTokens> tokens_;
  std::atomic<bool> abort_{false};
};

struct OpenedBody {
  enum class Outcome { Answered, Cancelled, TimedOut, NetworkFailed };
  Outcome outcome = Outcome::NetworkFailed;
  std::string errorText;
  Engine::Net::HttpStream stream;
  // Ends the transfer at once (the stream then reads as cut); whoever reads the body holds it.
  std::shared_ptr<BodyControl> control;
};

// Blocks the calling (copy) thread until the headers arrive, the header wait passes, the control
// stops or the transport fails. The stream stays tied to the control while its body is read.
OpenedBody OpenBody(Engine::Net::HttpRequest request, std::shared_ptr<BodyControl> control);

// The strong entity tags a ranged request may name in If-Range (quoted, not weak, under 256 bytes).
bool IsUsableStrongTag(const std::string& tag);

// A tag for the head of an entity the server gave no usable tag for: a random GUID of 32 lower-case
// hexadecimal digits in double quotes, so such state never matches a later run.
std::string MadeUpTag();

}  // namespace Lumeko::DownLoad::Default
