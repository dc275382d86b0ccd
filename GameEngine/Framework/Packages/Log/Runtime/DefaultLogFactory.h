// The logger factory the system uses unless another is registered: one cache, one process-wide level.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "GameEngine/Framework/Packages/Log/Runtime/ILogFactory.h"

namespace Lumeko::Log {

class DefaultLogFactory : public ILogFactory {
 public:
  std::shared_ptr<ILog> GetTypeLogger(std::string_view typeFullName) override;
  std::shared_ptr<ILog> GetLogger(std::string_view name) override;

  Log::Level Level() const { return level_.load(std::memory_order_relaxed); }
  void SetLevel(Log::Level level) { level_.store(level, std::memory_order_relaxed); }
  // True: lines go to the engine log; false: to standard output.
  bool InUnity() const { return inUnity_.load(std::memory_order_relaxed); }
  void SetInUnity(bool v) { inUnity_.store(v, std::memory_order_relaxed); }

 private:
  std::shared_ptr<ILog> Lookup(std::string_view key, std::string_view displayName);

  std::mutex mutex_;  // loggers are taken from any thread
  std::map<std::string, std::shared_ptr<ILog>, std::less<>> repositories_;
  std::atomic<bool> inUnity_{true};
  std::atomic<Log::Level> level_{Log::Level::ALL};
};

}  // namespace Lumeko::Log
