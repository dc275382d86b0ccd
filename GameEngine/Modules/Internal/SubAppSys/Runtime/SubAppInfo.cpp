// The operations of SubAppInfo: the capture and the start of a switch.
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/SubAppInfo.h"

#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/SceneAwait.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/SubAppTransition.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Async/Awaiters.h"
#include "Platform/Core/Screen.h"

namespace Lumeko::SubAppSys {

// The static texture is assigned only when the capture has completed; until then it keeps its
// previous value.
Engine::Async::Task<> SubAppInfo::GetCapture() {
  ScreenTexture2D = co_await Modules::SubAppSys::CaptureScreen();
  Log::LogManager::GetTypeLogger("Lumeko.Modules.SubAppSys.SubAppInfo")
      ->Info("capture " + std::to_string(ScreenTexture2D->width()) + "x" + std::to_string(ScreenTexture2D->height()));
}

void SubAppInfo::LoadModuleAsync(const std::string& nextModuleKey, const std::string& entryScene) {
  // Both values are stored before the task starts, so they are in place whenever the next scene
  // reads them.
  NextModuleKey = nextModuleKey;
  EntryScene = entryScene;
  // The lambda captures nothing: the temporary is gone once this statement ends, while its
  // coroutine may still be waiting. The method returns without waiting for the scene.
  []() -> Engine::Async::Task<> {
    // The capture has to finish first, because the scene is loaded in Single mode and replaces
    // what is on the screen.
    co_await GetCapture();
    co_await Modules::SubAppSys::LoadSceneByName(Modules::SubAppSys::SubAppTransition::SceneName);
  }().Forget();
}

std::string SubAppInfo::GetEntryScene(const std::optional<std::string>& moduleId) {
  // A missing and an empty id both mean the current sub-app. One that is unknown or has no entry
  // gives "".
  std::string id = moduleId && !moduleId->empty() ? *moduleId : CurrentModuleKey.value_or("");
  auto subApp = App::SubAppSystem::GetSubApp(id);
  return subApp && subApp->entry ? subApp->entry->resKey : "";
}

void SubAppInfo::ResetForTests() {
  NextModuleKey.clear();
  CurrentModuleKey.reset();
  EntryScene.clear();
  ScreenTexture2D.reset();
}

}  // namespace Lumeko::SubAppSys
