/*
 * Keeps a list of traffic listeners under a mutex and passes byte counts on to them. Adding and
 * removing edit the list under the lock, while a raise copies it and calls the listeners once the
 * lock is released. ReportTraffic goes to whichever statistics object DL holds, which need not be
 * the one Ins returns.
 */
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/DownloadStatistics.h"

#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::DownLoad::Default {

std::shared_ptr<DownloadStatistics> DownloadStatistics::Ins() {
  static std::shared_ptr<DownloadStatistics> instance(new DownloadStatistics());  // thread-safe lazy start
  return instance;
}

std::uint64_t DownloadStatistics::AddDataTraffic(TrafficHandler handler) {
  std::lock_guard lock(mutex_);
  handlers_.emplace_back(++nextId_, std::make_shared<TrafficHandler>(std::move(handler)));
  return nextId_;
}

void DownloadStatistics::RemoveDataTraffic(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

void DownloadStatistics::RaiseDataTraffic(int bytes) {
  // Calling from a copy lets a handler add or remove listeners without deadlocking on mutex_; a
  // listener removed meanwhile may still get this count.
  std::vector<std::shared_ptr<TrafficHandler>> copy;
  {
    std::lock_guard lock(mutex_);
    for (auto& h : handlers_) copy.push_back(h.second);
  }
  for (auto& fn : copy) {
    // Caught per handler, so one that throws does not keep the count from those after it.
    try {
      if (*fn) (*fn)(bytes);
    } catch (const std::exception& e) {
      Engine::Debug::LogException(e);
    }
  }
}

void ReportTraffic(int bytes) {
  // DL's statistics member is written on the main thread only at start-up and by SetInstance.
  if (auto stats = DL::Statistics()) stats->RaiseDataTraffic(bytes);
}

}  // namespace Lumeko::DownLoad::Default
