// The members the facade forwards to: file downloads, queues, in-memory downloads, traffic statistics.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/ComplexDownloadOptions.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/IDownloadDetailResult.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/IDownloadQueue.h"

namespace Lumeko::DownLoad {

class IDownloadManagerComplex {
 public:
  virtual ~IDownloadManagerComplex() = default;
  virtual std::shared_ptr<IDownloadDetail> DownloadComplex(const std::string& url, const std::string& destPath,
                                                           std::shared_ptr<ComplexDownloadOptions> options) = 0;
};

class IDownloadManagerQueue {
 public:
  virtual ~IDownloadManagerQueue() = default;
  virtual std::shared_ptr<IDownloadQueue> Queue(std::vector<QueueItem> items, const std::string& defaultDir,
                                                std::shared_ptr<ComplexDownloadOptions> defaultOptions = nullptr) = 0;
};

// No implementation ships; the facade answers empty values while none is installed.
class IDownloadManagerSimple {
 public:
  virtual ~IDownloadManagerSimple() = default;
  virtual std::int64_t GetSize(const std::string& url) = 0;
  virtual std::vector<std::uint8_t> DownloadBytes(const std::string& url) = 0;
  virtual std::shared_ptr<IDownloadDetailResult> DownloadBytesDetail(const std::string& url) = 0;
};

class IDownloadStatistics {
 public:
  using TrafficHandler = std::function<void(int bytes)>;
  virtual ~IDownloadStatistics() = default;
  // OnDataTraffic: raised on the thread that counted the bytes.
  virtual std::uint64_t AddDataTraffic(TrafficHandler handler) = 0;
  virtual void RemoveDataTraffic(std::uint64_t id) = 0;
  virtual void RaiseDataTraffic(int bytes) = 0;
};

}  // namespace Lumeko::DownLoad
