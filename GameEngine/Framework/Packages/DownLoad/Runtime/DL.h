// The download facade: file downloads, queues and traffic statistics, started on first use through
// the bootstrap registry under "DL".
//
// Until the bootstrapper "DL" is registered (and while it fails) every operation logs and returns its
// empty value; nothing is thrown to the caller. The facade's state has no lock: it is used from the
// main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/ComplexDownloadOptions.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/DownloadErrorException.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/ErrorType.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/IDownloadManagers.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/QueueItem.h"

namespace Lumeko::DownLoad {

class Bootstrapper;

class DL {
 public:
  using ErrorType = Lumeko::DownLoad::ErrorType;
  using DownloadErrorException = Lumeko::DownLoad::DownloadErrorException;
  using ComplexDownloadOptions = Lumeko::DownLoad::ComplexDownloadOptions;
  using QueueItem = Lumeko::DownLoad::QueueItem;
  using IDownloadDetail = Lumeko::DownLoad::IDownloadDetail;
  using IDownloadDetailResult = Lumeko::DownLoad::IDownloadDetailResult;
  using IDownloadQueue = Lumeko::DownLoad::IDownloadQueue;
  using IDownloadManagerComplex = Lumeko::DownLoad::IDownloadManagerComplex;
  using IDownloadManagerQueue = Lumeko::DownLoad::IDownloadManagerQueue;
  using IDownloadManagerSimple = Lumeko::DownLoad::IDownloadManagerSimple;
  using IDownloadStatistics = Lumeko::DownLoad::IDownloadStatistics;

  // Seconds; the default RequestTimeout of new options and, times 1000, the idle time-out of each
  // new download's tokens. Applies to downloads created after a change.
  static inline float defaultRequestTimeout = 30.0f;
  // Copy-buffer size each downloader takes when it is created.
  static inline int downloadBufferSize = 100000;
  // The low-speed bound each downloader takes when it is created: a body that brings fewer than
  // lowSpeedLimit bytes a second, averaged over lowSpeedTime seconds, ends the attempt as Timeout (the
  // resume state stays). Zero or less turns it off.
  static inline int lowSpeedLimit = 1024;
  static inline float lowSpeedTime = 60.0f;

  static std::shared_ptr<IDownloadDetail> DownloadFile(const std::string& url, const std::string& destPath,
                                                       std::shared_ptr<ComplexDownloadOptions> options);
  static std::shared_ptr<IDownloadQueue> QueueFiles(std::vector<QueueItem> items, const std::string& defaultDirectory,
                                                    std::shared_ptr<ComplexDownloadOptions> defaultOptions = nullptr);

  static std::shared_ptr<IDownloadStatistics> Statistics() { return _statistics; }
  static void SetInstance(std::shared_ptr<IDownloadStatistics> v) { _statistics = std::move(v); }
  static void SetInstance(std::shared_ptr<IDownloadManagerComplex> v) { _complexDownloader = std::move(v); }
  static void SetInstance(std::shared_ptr<IDownloadManagerSimple> v) { _simpleDownloader = std::move(v); }
  static void SetInstance(std::shared_ptr<IDownloadManagerQueue> v) { _queueDownloader = std::move(v); }

  // In-memory downloads through the simple manager; none ships, so these answer empty values
  // (0, none, null) unless a caller installs one.
  static std::int64_t GetSize(const std::string& url);
  static std::optional<std::vector<std::uint8_t>> GetBytes(const std::string& url);
  static std::optional<std::string> GetString(const std::string& url);
  static std::shared_ptr<IDownloadDetailResult> GetUrlDetail(const std::string& url);

  // Runs the bootstrapper "DL" on first use (and again after a failure); true once started.
  static bool CheckInit();

  // Tests only: back to the state before the first use.
  static void ResetForTests();

 private:
  friend class Bootstrapper;
  static inline std::shared_ptr<IDownloadStatistics> _statistics;
  static inline std::shared_ptr<IDownloadManagerComplex> _complexDownloader;
  static inline std::shared_ptr<IDownloadManagerSimple> _simpleDownloader;
  static inline std::shared_ptr<IDownloadManagerQueue> _queueDownloader;
  static inline bool _initialized = false;
};

}  // namespace Lumeko::DownLoad
