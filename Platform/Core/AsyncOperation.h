// A queued engine operation (scene load or unload): done flag, progress and a completion event.
#pragma once

#include <functional>
#include <vector>

namespace Engine {

class AsyncOperation {
 public:
  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : 0.0f; }
  // Runs at once when already done; otherwise when the operation completes. Guarded.
  void AddCompleted(std::function<void(AsyncOperation&)> handler);

  // Called by the engine when the work is done; runs the handlers once.
  void Complete();

 private:
  bool done_ = false;
  std::vector<std::function<void(AsyncOperation&)>> completed_;
};

}  // namespace Engine
