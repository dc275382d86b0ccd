// One entry of a download queue.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/ComplexDownloadOptions.h"

namespace Lumeko::DownLoad {

class QueueItem {
 public:
  // A URL converts to an item with no file name, folder or options.
  QueueItem(std::string url) : url_(std::move(url)) {}  // NOLINT(google-explicit-constructor)
  QueueItem(const char* url) : url_(url) {}             // NOLINT(google-explicit-constructor)

  const std::string& Url() const { return url_; }

  std::optional<std::string> FileName;
  std::optional<std::string> DestDirectory;  // not used by the queue: every file goes to its folder
  std::shared_ptr<ComplexDownloadOptions> Options;

 private:
  std::string url_;
};

}  // namespace Lumeko::DownLoad
