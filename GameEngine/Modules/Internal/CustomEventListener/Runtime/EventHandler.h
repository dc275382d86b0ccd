// A comparable event handler: a callable plus the identity that removal compares.
//
// Two handlers are equal when they have the same target and the same function. A C++ handler made with
// Make gets a fresh identity that its copies share, so keep the handler to remove it later; the Lua
// binding passes its own identity (environment and function), so one Lua function always gives an
// equal handler.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Platform/Core/Delegate.h"

namespace Lumeko::Modules::EventListener {

// The one text argument of an event; nullopt is the null text.
using EventArg = std::optional<std::string>;

class EventHandler {
 public:
  using Fn = std::function<void(const EventArg&)>;

  EventHandler() = default;  // the null handler
  EventHandler(const void* target, std::uint64_t function, Fn fn)
      : target_(target), function_(function), fn_(std::move(fn)) {}

  static EventHandler Make(Fn fn);
  // The handler of a host callable, with the callable's identity: the callable a script function converts
  // to is the same on every crossing, so that function removes what it added.
  static EventHandler Of(const Engine::Delegate<void(EventArg)>& d) {
    if (!d) return {};
    return EventHandler(d.GetTarget().get(), 0, [d](const EventArg& arg) { d(arg); });
  }

  void operator()(const EventArg& arg) const { fn_(arg); }
  explicit operator bool() const { return static_cast<bool>(fn_); }
  bool operator==(const EventHandler& o) const { return target_ == o.target_ && function_ == o.function_; }

 private:
  const void* target_ = nullptr;
  std::uint64_t function_ = 0;
  Fn fn_;
};

}  // namespace Lumeko::Modules::EventListener
