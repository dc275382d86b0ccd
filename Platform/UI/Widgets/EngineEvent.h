// The engine's persistent-style event that widgets raise (`onClick`, `onValueChanged`, ...): listeners
// run in the order added; RemoveListener takes away every registration of that callable; listeners
// added or removed during Invoke take effect from the next one. A throwing listener is logged and the
// others still run, so one faulty script handler cannot silence a button.
//
// A copy has listeners of its own (an instantiated widget); an Alias shares them: scripts hold aliases,
// so an event a script kept stays valid after its widget is destroyed.
#pragma once

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "Platform/Core/Delegate.h"
#include "Platform/Log/Debug.h"

namespace Engine::Events {

template <class... A>
class EngineEvent {
 public:
  using Listener = Delegate<void(A...)>;
  EngineEvent() = default;
  EngineEvent(const EngineEvent& o) : listeners_(std::make_shared<std::vector<Listener>>(*o.listeners_)) {}
  EngineEvent& operator=(const EngineEvent& o) {
    if (this != &o) *listeners_ = *o.listeners_;
    return *this;
  }
  virtual ~EngineEvent() = default;

  // Another handle on the listeners of `e` (copying it makes a separate event again).
  template <class E>
  static std::shared_ptr<E> Alias(const E& e) {
    auto alias = std::make_shared<E>();
    static_cast<EngineEvent&>(*alias).listeners_ = static_cast<const EngineEvent&>(e).listeners_;
    return alias;
  }

  void AddListener(const Listener& call) {
    if (call) listeners_->push_back(call);
  }
  void RemoveListener(const Listener& call) { std::erase(*listeners_, call); }
  void RemoveAllListeners() { listeners_->clear(); }
  int GetListenerCount() const { return static_cast<int>(listeners_->size()); }

  void Invoke(A... args) const {
    auto snapshot = *listeners_;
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
  std::shared_ptr<std::vector<Listener>> listeners_ = std::make_shared<std::vector<Listener>>();
};

}  // namespace Engine::Events
