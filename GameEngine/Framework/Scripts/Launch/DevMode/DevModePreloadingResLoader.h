// The development preloader: nothing for "__dev__" and "Main", the release preloader for the rest.
#pragma once

#include "GameEngine/Framework/Scripts/Launch/Bundle/BundlePreloadingResLoader.h"

namespace Lumeko::Framework::Launch {

class DevModePreloadingResLoader : public ::Lumeko::App::ISubAppResPreloader {
 public:
  static inline bool _firstLoad = true;

  Engine::Async::Task<> Preload(std::shared_ptr<::Lumeko::App::SubApp> subApp) override;
  // For "__dev__" and "Main" the first call also removes every resource locator.
  Engine::Async::Task<> UnloadAll(std::shared_ptr<::Lumeko::App::SubApp> subApp) override;

 private:
  BundlePreloadingResLoader bundle_;
};

}  // namespace Lumeko::Framework::Launch
