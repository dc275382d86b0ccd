// The engine's persistent-style event that widgets raise (`onClick`, `onValueChanged`, ...): listeners
// run in the order added; RemoveListener takes away every registration of that callable; listeners
// added or removed during Invoke take effect from the next one. A throwing listener is logged and the
// others still run, so one faulty script handler cannot silence a button.
#pragma once

#include <algorithm>
#include <exception>
#include <vector>

#include "Platform/Core/Delegate.h"
#include "Platform/Log/Debug.h"

namespace Engine::Events {

template <class... A>
class EngineEvent {
 public:
  using Listener = Delegate<void(A...)>;
  virtual ~EngineEvent() = default;

  void AddListener(const Listener& call) {
    if (call) listeners_.push_back(call);
  }
  void RemoveListener(const Listener& call) { std::erase(listeners_, call); }
  void RemoveAllListeners() { listeners_.clear(); }
  int GetListenerCount() const { return static_cast<int>(listeners_.size()); }

  void Invoke(A... args) const {
    auto snapshot = listeners_;
    for (const auto& l : snapshot) {
      try {
        l(args...);
      } catch (const std::exception& e) {
        Debug::LogException(e);
      } catch (...) {
        Debug::LogException(std::current_exception());
      }
    }
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace Engine::Events
