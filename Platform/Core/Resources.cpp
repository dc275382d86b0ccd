// Unused-asset operations: queued for the end of the frame, then every registered sweep.
#include "Platform/Core/Resources.h"

#include <exception>
#include <utility>
#include <vector>

#include "Platform/Async/MainLoop.h"
#include "Platform/Log/Debug.h"

namespace Engine {

namespace {
struct Sweeps {
  std::uint64_t next = 0;
  std::vector<std::pair<std::uint64_t, std::function<void()>>> list;
};
Sweeps& S() {
  static Sweeps s;
  return s;
}
}  // namespace

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
  auto op = std::make_shared<AsyncOperation>();
  Async::MainLoop::Instance().Schedule(Async::FramePhase::EndOfFrame, [op] {
    auto sweeps = S().list;  // a sweep may add or remove sweeps
    for (auto& [id, sweep] : sweeps) {
      try {
        sweep();
      } catch (...) {
        Debug::LogException(std::current_exception());
      }
    }
    op->Complete();
  });
  return op;
}

std::uint64_t Resources::AddUnusedAssetSweep(std::function<void()> sweep) {
  std::uint64_t id = ++S().next;
  S().list.emplace_back(id, std::move(sweep));
  return id;
}

void Resources::RemoveUnusedAssetSweep(std::uint64_t id) {
  auto& list = S().list;
  std::erase_if(list, [id](const auto& e) { return e.first == id; });
}

}  // namespace Engine
