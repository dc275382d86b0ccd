// The root canvas, canvas ordering and the guarded file write.
#include "GameEngine/Framework/Scripts/Utilities/GameUtility.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

#include "Platform/Files/FileError.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Log/Debug.h"
#include "Platform/Text/Format.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"

namespace Lumeko::Framework::Utilities {

Engine::Canvas* GameUtility::GetRootCanvas() {
  Engine::Canvas* overlay = nullptr;
  Engine::Canvas* byCamera = nullptr;
  for (Engine::Canvas* c : Engine::Canvas::AllCanvases()) {
    if (!c->enabled() || c->transform()->parent()) continue;
    if (c->renderMode == Engine::RenderMode::ScreenSpaceOverlay) {
      if (!overlay || c->sortingOrder > overlay->sortingOrder) overlay = c;
      continue;
    }
    Engine::Camera* cam = c->worldCamera.Get();
    if (cam && (!byCamera || cam->depth > byCamera->worldCamera.Get()->depth)) byCamera = c;
  }
  return overlay ? overlay : byCamera;
}

int GameUtility::GetMaxCanvasSortingOrder() {
  int best = INT_MIN;
  for (Engine::Canvas* c : Engine::Canvas::AllCanvases())
    if (c->enabled()) best = std::max(best, c->sortingOrder);
  return best;
}

void GameUtility::AddMaxSortingOrderCanvas(Engine::GameObject* gameObject) {
  if (!gameObject) return;
  auto& canvas = gameObject->AddComponent<Engine::Canvas>();
  canvas.overrideSorting = true;
  canvas.sortingOrder = GetMaxCanvasSortingOrder() + 1;
  gameObject->AddComponent<Engine::EventSystems::GraphicRaycaster>();
}

namespace {
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) return false;
  return true;
}
}  // namespace

bool GameUtility::SafeWriteAllBytes(const std::string& outFile, const std::vector<std::uint8_t>& outBytes) {
  if (outFile.empty()) return false;
  try {
    std::filesystem::path path(outFile);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    Engine::Files::ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(outBytes.data()), outBytes.size()));
    return true;
  } catch (const std::exception& e) {
    std::string message = e.what();
    auto* fileError = dynamic_cast<const Engine::Files::FileError*>(&e);
    auto* systemError = dynamic_cast<const std::system_error*>(&e);
    bool full = (fileError && fileError->ErrorNumber() == ENOSPC) || (systemError && systemError->code().value() == ENOSPC);
    if (full && !StartsWithNoCase(message, "Disk Full")) message = "Disk Full: " + message;
    if (StartsWithNoCase(message, "Disk Full")) Engine::Debug::LogWarning(message + "\n" + Engine::Debug::StackTrace());
    else Engine::Debug::LogError(Engine::Text::Format("SafeWriteAllBytes failed! path = {0} with err = {1}", outFile, message));
    return false;
  }
}

}  // namespace Lumeko::Framework::Utilities
