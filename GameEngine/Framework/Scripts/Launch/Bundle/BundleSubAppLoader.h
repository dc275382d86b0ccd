// Reads a module folder's "entries.json" and "app.version.json" into a SubApp.
#pragma once

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/ISubAppLoader.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubApp.h"

namespace Lumeko::Framework::Launch {

class BundleSubAppLoader : public ::Lumeko::App::ISubAppLoader {
 public:
  bool IsAsyncLoader() const override { return false; }
  // None (logged) for a module without a folder, without "entries.json" or with one that is no JSON array.
  std::shared_ptr<::Lumeko::App::SubApp> Load(const std::string& id, ::Lumeko::App::SubAppLaunchMode mode) override;
  Engine::Async::Task<std::shared_ptr<::Lumeko::App::SubApp>> LoadAsync(const std::string& id, ::Lumeko::App::SubAppLaunchMode mode) override;
};

}  // namespace Lumeko::Framework::Launch
