// Waits on an IYieldableAndAwaitable from a frame routine: `co_yield Yield(op)`.
#pragma once

#include <memory>

#include "GameEngine/Framework/Packages/App/Util/IYieldableAndAwaitable.h"
#include "Platform/Core/Routine.h"

namespace Lumeko::App::Util {

class GeneralYielder : public Engine::CustomYieldInstruction {
 public:
  explicit GeneralYielder(std::shared_ptr<IYieldableAndAwaitable> operation) : op_(std::move(operation)) {}
  // The routine resumes on the first check at which the operation is done.
  bool keepWaiting() override { return op_ && !op_->IsDone(); }

 private:
  std::shared_ptr<IYieldableAndAwaitable> op_;
};

// The "Yield" extension: a wait object for frame routines.
inline std::shared_ptr<Engine::CustomYieldInstruction> Yield(std::shared_ptr<IYieldableAndAwaitable> op) {
  return std::make_shared<GeneralYielder>(std::move(op));
}

}  // namespace Lumeko::App::Util
