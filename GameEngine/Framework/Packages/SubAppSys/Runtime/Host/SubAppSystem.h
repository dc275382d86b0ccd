// The installed parts of the sub-app host that lower layers reach (only the module-store manager here).
#pragma once

#include <memory>

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/ISubAppManager.h"

namespace Lumeko::SubAppSys {

class SubAppSystem {
 public:
  // The installed module-store manager, or null.
  static ISubAppManager* Manager() { return manager_.get(); }
  static void SetManager(std::shared_ptr<ISubAppManager> manager) { manager_ = std::move(manager); }

 private:
  static inline std::shared_ptr<ISubAppManager> manager_;
};

}  // namespace Lumeko::SubAppSys
