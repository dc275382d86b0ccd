// A long operation with a done flag and a completion event, awaitable from coroutines and routines.
//
// Implementers (download handles, responses, module downloaders) must:
//  - raise Complete once per run, after IsDone became true;
//  - allow RemoveComplete from inside a Complete handler and from any thread;
//  - make AddComplete and the done-check race-free against a completion on another thread (the awaiter
//    subscribes first and checks IsDone after, so either the check or the handler sees the completion).
#pragma once

#include <cstdint>
#include <functional>

namespace Lumeko::App::Util {

class IYieldableAndAwaitable {
 public:
  using CompleteHandler = std::function<void()>;

  virtual ~IYieldableAndAwaitable() = default;
  // Returns an id for RemoveComplete.
  virtual std::uint64_t AddComplete(CompleteHandler handler) = 0;
  virtual void RemoveComplete(std::uint64_t id) = 0;
  virtual bool IsDone() const = 0;
};

}  // namespace Lumeko::App::Util
