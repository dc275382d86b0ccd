// A listener list for script callbacks: ordered, duplicates and null entries allowed.
//
// A dispatch walks the registrations present when it began (a shared snapshot, copied only when the
// list changes during a walk): a listener removed before its turn is skipped, one added during the walk
// is called from the next dispatch on, and the snapshot keeps every callable alive until the walk ends,
// so a listener that empties or destroys the relay frees nothing under the walk. A failing listener is
// logged through the engine's exception log and the others still run.
#pragma once

#include <exception>
#include <memory>
#include <vector>

#include "Platform/Log/Debug.h"
#include "Platform/Core/Delegate.h"
#include "Platform/Reflection/Value.h"

namespace Lumeko::Framework::Events::MonoEvents {

template <class... A>
class BasicSimpleEvent {
 public:
  using Callback = Engine::Delegate<void(A...)>;

  void AddListener(Callback action) {
    Mutable().push_back(std::make_shared<Entry>(Entry{std::move(action), false}));
  }
  // Removes the first registration equal to `action`, if any.
  void RemoveListener(const Callback& action) {
    auto& list = *listeners_;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i]->fn == action) {
        list[i]->removed = true;
        auto& m = Mutable();
        m.erase(m.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }
  void RemoveAllListeners() {
    for (auto& e : *listeners_) e->removed = true;
    Mutable().clear();
  }
  std::size_t Count() const { return listeners_->size(); }

  void Trigger(A... args) {
    auto snapshot = listeners_;  // one reference: the walk sees the list as it is now
    for (const auto& e : *snapshot) {
      if (e->removed || !e->fn) continue;
      try {
        e->fn(args...);
      } catch (const std::exception& ex) {
        Engine::Debug::LogException(ex);
      } catch (...) {
        Engine::Debug::LogException(std::current_exception());
      }
    }
  }

 private:
  struct Entry {
    Callback fn;
    bool removed;
  };
  using List = std::vector<std::shared_ptr<Entry>>;
  // Copy on write while a walk holds the current list.
  List& Mutable() {
    if (listeners_.use_count() > 1) listeners_ = std::make_shared<List>(*listeners_);
    return *listeners_;
  }
  std::shared_ptr<List> listeners_ = std::make_shared<List>();
};

using SimpleEvent = BasicSimpleEvent<>;
using SimpleEvent1 = BasicSimpleEvent<Engine::Reflection::Value>;

}  // namespace Lumeko::Framework::Events::MonoEvents
