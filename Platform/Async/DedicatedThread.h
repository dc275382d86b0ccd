// A named thread of its own for long blocking work (archive and download copies), joined by RAII.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Engine::Async {

class DedicatedThread {
 public:
  DedicatedThread() = default;
  // Starts `fn` at once on a new thread named `name` (the first 15 bytes show in the system's tools).
  // A failure escaping `fn` is logged.
  DedicatedThread(std::string name, std::function<void()> fn);
  DedicatedThread(DedicatedThread&&) noexcept = default;
  DedicatedThread& operator=(DedicatedThread&& other) noexcept;
  DedicatedThread(const DedicatedThread&) = delete;
  DedicatedThread& operator=(const DedicatedThread&) = delete;
  ~DedicatedThread() { Join(); }

  // True until `fn` has returned (or thrown).
  bool IsAlive() const { return finished_ && !finished_->load(std::memory_order_acquire); }
  bool Joinable() const { return thread_.joinable(); }
  void Join();
  std::thread::id Id() const { return thread_.get_id(); }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  std::shared_ptr<std::atomic<bool>> finished_;
  std::thread thread_;
};

inline DedicatedThread StartDedicatedThread(std::string name, std::function<void()> fn) {
  return DedicatedThread(std::move(name), std::move(fn));
}

}  // namespace Engine::Async
