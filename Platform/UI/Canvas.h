// The root of a UI tree: render mode, sorting order and the screen rectangle its RectTransform spans.
//
// A screen-space overlay canvas on a root object sizes its RectTransform to the screen, with the
// origin at the bottom-left pixel, so the world x/y of its graphics are screen pixels.
#pragma once

#include "Platform/Core/Behaviour.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/Rect.h"

namespace Engine {

class Camera;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Behaviour {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  float scaleFactor = 1;
  // The camera of a screen-space-camera canvas (a world-space canvas's event camera).
  Handle<Camera> worldCamera;

  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // The screen area in pixels (the whole screen for an overlay canvas).
  Rect pixelRect() const;
  // Places and sizes the root canvas's RectTransform to the screen (done at Awake and on demand).
  void FitToScreen();

 protected:
  void Awake() override { FitToScreen(); }
};

}  // namespace Engine
