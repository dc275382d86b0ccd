// Static entry of the logging facade: named loggers and the process-wide level.
//
//   static auto log = Lumeko::Log::LogManager::GetTypeLogger("Lumeko.App.Info");
//   log->InfoFormat("loaded {0} modules", n);
//   Lumeko::Log::LogManager::Default().SetLevel(Lumeko::Log::Level::INFO);
#pragma once

#include <memory>
#include <string_view>

#include "GameEngine/Framework/Packages/Log/Runtime/DefaultLogFactory.h"

namespace Lumeko::Log {

class LogManager {
 public:
  static DefaultLogFactory& Default();
  static std::shared_ptr<ILog> GetTypeLogger(std::string_view typeFullName);
  static std::shared_ptr<ILog> GetLogger(std::string_view name);
  // Registering a second, different factory fails with "Don't register log factory many times".
  static void Registry(std::shared_ptr<ILogFactory> factory);
  // Drops a registered factory (tests only).
  static void ResetRegistryForTests();
};

}  // namespace Lumeko::Log
