// The holder of the host's app-configuration record: empty until app info fills it at start-up.
// Set and read on the main thread; the package asset reader reads it during its initialisation.
#pragma once

#include <memory>

#include "GameEngine/Framework/Packages/App/UnionAppConfig.h"

namespace Lumeko::Union {

class UnionUtils {
 public:
  // Null until set. Readers take a copy of the pointer, so a later Set never changes a record in use.
  static std::shared_ptr<const Lumeko::Union::AppConfig> GetAppConfig() { return Slot(); }
  static void SetAppConfig(std::shared_ptr<const Lumeko::Union::AppConfig> config) { Slot() = std::move(config); }

 private:
  static std::shared_ptr<const Lumeko::Union::AppConfig>& Slot() {
    static std::shared_ptr<const Lumeko::Union::AppConfig> config;
    return config;
  }
};

}  // namespace Lumeko::Union
