// Awaiting engine scene loads and catalog operations from host tasks, and the screen capture both
// transitions show.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "Platform/Addressables/AsyncOperationHandle.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Async/Awaiters.h"
#include "Platform/Async/Task.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Core/AsyncOperation.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"

namespace Lumeko::Modules::SubAppSys {

// Completes when the operation has finished (at once when it already has).
inline Engine::Async::Task<Engine::Addressables::AsyncOperationHandle> Completion(Engine::Addressables::AsyncOperationHandle handle) {
  Engine::Async::TaskCompletionSource<Engine::Addressables::AsyncOperationHandle> done;
  handle.AddCompleted([done](Engine::Addressables::AsyncOperationHandle h) { done.TrySetResult(h); });
  return done.GetTask();
}

// Loads one of the system's own scenes by name and completes once it is loaded; std::runtime_error
// when the name is not registered.
inline Engine::Async::Task<> LoadSceneByName(const std::string& name) {
  auto op = Engine::SceneManagement::SceneManager::LoadSceneAsync(name, Engine::SceneManagement::LoadSceneMode::Single);
  if (!op) throw std::runtime_error("scene \"" + name + "\" is not registered");
  Engine::Async::TaskCompletionSource<> done;
  op->AddCompleted([done](Engine::AsyncOperation&) { done.TrySetResult(); });
  return done.GetTask();
}

// The layout both transition scenes share: a root screen canvas named `rootName` and a child `childName`
// stretched over it with a UI image of `color`. Gives the child.
inline Engine::GameObject& CanvasWithFullScreenImage(Engine::SceneManagement::Scene scene, const std::string& rootName,
                                                     const std::string& childName, Engine::Color color) {
  Engine::GameObject& root = Engine::GameObject::Create<Engine::RectTransform>(rootName, scene);
  root.AddComponent<Engine::Canvas>();
  Engine::GameObject& child = Engine::GameObject::Create<Engine::RectTransform>(childName, scene);
  child.transform()->SetParent(root.transform(), false);
  auto* rt = static_cast<Engine::RectTransform*>(child.transform());
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({1, 1});
  rt->SetSizeDelta({0, 0});
  rt->SetAnchoredPosition({0, 0});
  child.AddComponent<Engine::UI::Image>().color = color;
  return child;
}

// Waits for the end of the frame (the frame is drawn by then), reads the whole screen into a new RGB24
// texture without mip levels, and waits one more frame.
inline Engine::Async::Task<std::shared_ptr<Engine::Assets::Texture2D>> CaptureScreen() {
  co_await Engine::Async::EndOfFrame();
  int w = Engine::Screen::width(), h = Engine::Screen::height();
  auto texture = std::make_shared<Engine::Assets::Texture2D>(w, h, Engine::TextureFormat::RGB24, false);
  texture->ReadPixels(Engine::Rect{0, 0, static_cast<float>(w), static_cast<float>(h)}, 0, 0);
  texture->Apply();
  co_await Engine::Async::NextFrame();
  co_return texture;
}

}  // namespace Lumeko::Modules::SubAppSys
