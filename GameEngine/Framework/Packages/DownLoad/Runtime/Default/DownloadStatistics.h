// Process-wide traffic statistics: OnDataTraffic is raised with byte counts on the counting thread.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/IDownloadManagers.h"

namespace Lumeko::DownLoad::Default {

class DownloadStatistics final : public IDownloadStatistics {
 public:
  static std::shared_ptr<DownloadStatistics> Ins();

  std::uint64_t AddDataTraffic(TrafficHandler handler) override;
  void RemoveDataTraffic(std::uint64_t id) override;
  // Listeners may be called off the main thread.
  void RaiseDataTraffic(int bytes) override;

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<TrafficHandler>>> handlers_;
  std::uint64_t nextId_ = 0;
};

// Raises OnDataTraffic on the statistics installed in DL, when there are any.
void ReportTraffic(int bytes);

}  // namespace Lumeko::DownLoad::Default
