// A multicast host event: handlers run in the order added; a handler added twice runs twice; one
// removal takes away one registration (the last one added); a result is the last handler's result.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "Platform/Core/Delegate.h"

namespace Engine {

template <class Sig>
class Event;

template <class R, class... A>
class Event<R(A...)> {
 public:
  using Handler = Delegate<R(A...)>;

  void Add(const Handler& h) {
    if (h) handlers_.push_back(h);
  }
  bool Remove(const Handler& h) {
    auto it = std::find(handlers_.rbegin(), handlers_.rend(), h);
    if (it == handlers_.rend()) return false;
    handlers_.erase(std::next(it).base());
    return true;
  }
  void Clear() { handlers_.clear(); }
  std::size_t Count() const { return handlers_.size(); }
  bool Empty() const { return handlers_.empty(); }
  Event& operator+=(const Handler& h) { Add(h); return *this; }
  Event& operator-=(const Handler& h) { Remove(h); return *this; }

  // Runs a snapshot of the handlers, so handlers may add or remove during the call.
  R Invoke(A... args) const {
    auto snapshot = handlers_;
    if constexpr (std::is_void_v<R>) {
      for (auto& h : snapshot) h(args...);
    } else {
      R result{};
      for (auto& h : snapshot) result = h(args...);
      return result;
    }
  }
  R operator()(A... args) const { return Invoke(std::forward<A>(args)...); }

 private:
  std::vector<Handler> handlers_;
};

}  // namespace Engine
