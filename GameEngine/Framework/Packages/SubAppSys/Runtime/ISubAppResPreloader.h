#pragma once

#include <memory>

#include "Platform/Async/Task.h"

namespace Lumeko::App {

class SubApp;

// Makes a sub-app's catalogs and scripts ready (Preload) and releases them again (UnloadAll).
class ISubAppResPreloader {
 public:
  virtual ~ISubAppResPreloader() = default;
  virtual Engine::Async::Task<> Preload(std::shared_ptr<SubApp> subApp) = 0;
  virtual Engine::Async::Task<> UnloadAll(std::shared_ptr<SubApp> subApp) = 0;
};

}  // namespace Lumeko::App
