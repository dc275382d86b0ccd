// Lets scene and prefab documents hold the engine components added with cameras, scalers, text and
// touch input (the first ones are in EngineSceneComponents.h):
//   "Engine.Camera" also: "depth", "cullingMask", "clearFlags", "orthographic", "fieldOfView"
//   "Engine.Canvas" also: "renderMode" (0 overlay, 1 camera: the main camera), "planeDistance"
//   {"type":"Engine.UI.CanvasScaler","uiScaleMode":1,"referenceResolution":[w,h],"matchWidthOrHeight":0}
//   {"type":"Engine.UI.Text" or "TMPro.TextMeshProUGUI","text":"...","fontSize":14,"color":[r,g,b,a],
//    "alignment":4,"font":"Arial.ttf"}
//   {"type":"Engine.UI.RawImage","color":[r,g,b,a]}, {"type":"Engine.UI.AspectRatioFitter",...}
//   {"type":"Engine.EventSystems.EventSystem"}, "Engine.UI.GraphicRaycaster",
//   "Engine.EventSystems.Physics2DRaycaster", {"type":"Engine.BoxCollider2D","offset":[x,y],"size":[w,h]}
//   {"type":"Engine.UI.GridLayoutGroup","padding":[left,right,top,bottom],"cellSize":[w,h],"spacing":[x,y],
//    "startCorner":0,"startAxis":0,"childAlignment":0,"constraint":0,"constraintCount":2} (the enums' values)
//   {"type":"Engine.UI.ContentSizeFitter","horizontalFit":0,"verticalFit":2} (0 unconstrained, 1 min, 2 preferred)
#pragma once

namespace Engine {
class Camera;
class Canvas;
}  // namespace Engine
namespace Lumeko {
class LKJsonObject;
}

namespace Lumeko::Framework::App {

class EngineKitComponents {
 public:
  // Once per process.
  static void Register();
  static void ReadCamera(const LKJsonObject& o, Engine::Camera& camera);
  static void ReadCanvas(const LKJsonObject& o, Engine::Canvas& canvas);
};

}  // namespace Lumeko::Framework::App
