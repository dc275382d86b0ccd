// The root of a UI tree: render mode, sorting, scale and the rectangle its RectTransform spans.
//
// A root overlay canvas sizes its RectTransform to the screen divided by its scale factor and scales it
// back up, with the origin at the bottom-left pixel, so the world x/y of its graphics are screen pixels.
// A root camera canvas does the same in front of its camera, `planeDistance` along its view, scaled to
// fill the camera's view. One whose camera is missing or destroyed draws through the main camera of the
// moment (a scene's camera may be made after its canvas, and a scene change destroys the camera a
// persistent canvas had); with no camera at all it behaves as an overlay canvas.
#pragma once

#include <vector>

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
  int sortingLayerID = 0;
  bool overrideSorting = false;
  float scaleFactor = 1;
  float referencePixelsPerUnit = 100;
  float planeDistance = 100;
  // The camera of a screen-space-camera canvas (a world-space canvas's event camera).
  Handle<Camera> worldCamera;

  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // The camera that draws a camera canvas: its world camera while that lives, else the main camera;
  // none in the other modes.
  Camera* renderCamera() const;
  // The camera that casts its rays: the render camera of a camera canvas, the world camera of a
  // world-space one, none for overlay.
  Camera* eventCamera() const;
  // Drawn over every camera's picture (overlay, or camera mode without a camera).
  bool isOverlay() const;
  // The screen area in pixels (the whole screen, or its camera's target).
  Rect pixelRect() const;
  // Places and sizes the root canvas's RectTransform (done at Awake, every frame before drawing and
  // casting, and on demand).
  void FitToScreen();

  // Every loaded canvas, those on inactive objects included, in scene and hierarchy order.
  static std::vector<Canvas*> AllCanvases();

 protected:
  void Awake() override { FitToScreen(); }
  bool CopyTo(GameObject& target, const CopyMap& map) const override;
};

}  // namespace Engine
