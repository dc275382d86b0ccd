/*
 * Wraps the release preloader for a development launch. Ids that IsLocal accepts never reach it;
 * unloading one of them clears the tween engine instead. All other ids pass straight through in
 * both directions.
 */
#include "GameEngine/Framework/Scripts/Launch/DevMode/DevModePreloadingResLoader.h"

#include "GameEngine/Framework/Scripts/Launch/SpecialProjectCodes.h"
#include "Platform/Addressables/Addressables.h"
#include "Platform/Tween/TweenEngine.h"

namespace Lumeko::Framework::Launch {

namespace {
bool IsLocal(const std::string& id) { return id == SpecialProjectCodes::DevMode || id == SpecialProjectCodes::MainCode; }
}  // namespace

Engine::Async::Task<> DevModePreloadingResLoader::Preload(std::shared_ptr<::Lumeko::App::SubApp> subApp) {
  if (IsLocal(subApp->Id)) co_return;
  co_await bundle_.Preload(subApp);
}

Engine::Async::Task<> DevModePreloadingResLoader::UnloadAll(std::shared_ptr<::Lumeko::App::SubApp> subApp) {
  if (!IsLocal(subApp->Id)) {
    co_await bundle_.UnloadAll(subApp);
    co_return;
  }
  Engine::Tweening::TweenEngine::Clear();
  // The flag is static, so it is shared by all instances: once a local id has been unloaded, later
  // unloads leave the registered locators alone.
  if (_firstLoad) {
    _firstLoad = false;
    for (const auto& locator : Engine::Addressables::Addressables::ResourceLocators())
      Engine::Addressables::Addressables::RemoveResourceLocator(locator);
  }
}

}  // namespace Lumeko::Framework::Launch
