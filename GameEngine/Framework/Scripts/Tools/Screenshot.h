// Image captures for scripts: the whole screen after the frame is drawn, or one object alone, as PNG
// files at the caller's path (written by GameUtility.SafeWriteAllBytes, so a failed write is logged and
// the callback still runs).
#pragma once

#include <string>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Rect.h"
#include "Platform/Core/Delegate.h"

namespace Lumeko::Framework::Tools {

class Screenshot {
 public:
  using Callback = Engine::Delegate<void(std::string)>;
  // At the end of the current frame: the whole screen as PNG, then callback(filePath) when given.
  static void ShotFullScene(const std::string& filePath, const Callback& callback = {});
  // At once: a copy of the main camera draws a copy of `go` alone (the whole copy on layer 31); the
  // part of the screen its renderers cover is written as PNG, then callback(filePath) when given. A
  // picture with a zero side writes no file (warned); the callback still runs.
  static void ShotGo(const std::string& filePath, Engine::GameObject* go, const Callback& callback = {});
  // The screen rectangle of the active renderers below `root` at `pixelsPerUnit`, the world origin at the
  // screen's centre, clamped to the screen (0, 0, 0, 0 without renderers).
  static Engine::Rect ObjectScreenRect(Engine::GameObject& root, float pixelsPerUnit, int screenWidth, int screenHeight);
};

}  // namespace Lumeko::Framework::Tools
