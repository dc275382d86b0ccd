#pragma once

#include <memory>
#include <string>

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppLaunchMode.h"
#include "Platform/Async/Task.h"

namespace Lumeko::App {

class SubApp;

// Turns a module id into a SubApp, or none (for example a folder without "entries.json").
class ISubAppLoader {
 public:
  virtual ~ISubAppLoader() = default;
  virtual bool IsAsyncLoader() const = 0;
  virtual std::shared_ptr<SubApp> Load(const std::string& id, SubAppLaunchMode mode) = 0;
  virtual Engine::Async::Task<std::shared_ptr<SubApp>> LoadAsync(const std::string& id, SubAppLaunchMode mode) = 0;
};

}  // namespace Lumeko::App
