// A first-in-first-out queue of spare objects with no size limit: Get takes the oldest spare (or makes
// a new one), Set gives one back.
#pragma once

#include <deque>
#include <memory>

template <class T>
class ObjectPool {
 public:
  std::shared_ptr<T> Get() {
    if (spare_.empty()) return std::make_shared<T>();
    auto p = std::move(spare_.front());
    spare_.pop_front();
    return p;
  }
  void Set(std::shared_ptr<T> item) {
    if (item) spare_.push_back(std::move(item));
  }
  std::size_t Count() const { return spare_.size(); }

 private:
  std::deque<std::shared_ptr<T>> spare_;
};
