// The development loader: "__dev__" from the authoring tree's entries file, every other id as released.
#pragma once

#include "GameEngine/Framework/Scripts/Launch/Bundle/BundleSubAppLoader.h"

namespace Lumeko::Framework::Launch {

class DevModeSubAppLoader : public ::Lumeko::App::ISubAppLoader {
 public:
  // Relative to the working folder, where a development checkout keeps its authoring tree.
  static constexpr const char* DevEntriesPath = "Assets/MainGame/AddressableAssetsData/Config/entries.json";
  static inline bool noSceneSwitching = false;

  bool IsAsyncLoader() const override { return false; }
  std::shared_ptr<::Lumeko::App::SubApp> Load(const std::string& id, ::Lumeko::App::SubAppLaunchMode mode) override;
  Engine::Async::Task<std::shared_ptr<::Lumeko::App::SubApp>> LoadAsync(const std::string& id, ::Lumeko::App::SubAppLaunchMode mode) override;

 private:
  BundleSubAppLoader bundle_;
};

}  // namespace Lumeko::Framework::Launch
