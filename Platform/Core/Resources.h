// The engine's clean-up of loaded assets that nothing references any more.
//
// Assets are freed when their last holder lets go, so what stays behind after a sub-app is released are
// assets held only by holders that are themselves unreachable: script objects awaiting their
// environment's collection. Layers that own such holders register a sweep; the operation runs them all.
//
// Invariants: main thread only; an operation completes once, at the end of the frame it was started in
// (or of the next frame when started outside one), after its sweeps have run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Platform/Core/AsyncOperation.h"

namespace Engine {

class Resources {
 public:
  static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();

  // A sweep that lets go of what only unreachable holders keep; guarded (a failing sweep is logged and
  // the others still run). Returns an id for RemoveUnusedAssetSweep.
  static std::uint64_t AddUnusedAssetSweep(std::function<void()> sweep);
  static void RemoveUnusedAssetSweep(std::uint64_t id);
};

}  // namespace Engine
