// Plain HTTP operations of the download engine: GET into memory and HEAD for the announced length.
//
// Bodies are read into a growing buffer, never pre-allocated from an announced length; a body whose
// length differs from the announced one, or that the transport saw cut, gives none.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Async/CancellationToken.h"
#include "Platform/Async/Task.h"

namespace Lumeko::DownLoad::Default {

class HttpDownloader {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // Blocking. Status 200 only; failures are logged and give none.
  static std::optional<Bytes> Get(const std::string& url);
  // Null for none.
  static Engine::Async::Task<std::shared_ptr<Bytes>> GetAsync(std::string url);
  // The token only prevents a start that has not happened yet.
  static Engine::Async::Task<std::shared_ptr<Bytes>> GetAsync(std::string url, Engine::Async::CancellationToken token);

  // Blocking: status 200 gives the Content-Length (-1 without one); anything else -1.
  static std::int64_t HeadSize(const std::string& url);
  // Status above 400, no Content-Length, a failure or a time-out give 0.
  static Engine::Async::Task<std::int64_t> HeadSizeAsync(std::string url);
  static Engine::Async::Task<std::int64_t> HeadSizeAsync(std::string url, Engine::Async::CancellationToken token);
};

}  // namespace Lumeko::DownLoad::Default
