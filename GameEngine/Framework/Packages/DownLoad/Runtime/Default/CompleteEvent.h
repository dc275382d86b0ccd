// The handler list of a no-argument completion event; add and remove are safe from any thread and from
// inside a handler, and handlers run outside the lock.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace Lumeko::DownLoad::Default {

class CompleteEvent {
 public:
  std::uint64_t Add(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    handlers_.emplace_back(++nextId_, std::move(handler));
    return nextId_;
  }
  void Remove(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
  }
  void Raise() {
    std::vector<std::pair<std::uint64_t, std::function<void()>>> copy;
    {
      std::lock_guard lock(mutex_);
      copy = handlers_;
    }
    for (auto& [id, fn] : copy) {
      if (Contains(id) && fn) fn();
    }
  }

 private:
  bool Contains(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    for (const auto& h : handlers_) {
      if (h.first == id) return true;
    }
    return false;
  }
  std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, std::function<void()>>> handlers_;
  std::uint64_t nextId_ = 0;
};

}  // namespace Lumeko::DownLoad::Default
