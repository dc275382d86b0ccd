// A source of named loggers.
#pragma once

#include <memory>
#include <string_view>

#include "GameEngine/Framework/Packages/Log/Runtime/ILog.h"

namespace Lumeko::Log {

class ILogFactory {
 public:
  virtual ~ILogFactory() = default;
  // By type: the cache key is the type's full name ("Lumeko.Modules.Configurations.ConfigurationBase"),
  // the logger is named by its short name.
  virtual std::shared_ptr<ILog> GetTypeLogger(std::string_view typeFullName) = 0;
  // By name: cache key and logger name are the text.
  virtual std::shared_ptr<ILog> GetLogger(std::string_view name) = 0;
};

}  // namespace Lumeko::Log
