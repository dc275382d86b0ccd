// Lets scene and prefab documents hold the engine's drawing components and UI objects:
//   "rectTransform": {"anchorMin":[0,0],"anchorMax":[1,1],"pivot":[0.5,0.5],"sizeDelta":[0,0],"anchoredPosition":[0,0]}
//   {"type":"Engine.Camera","backgroundColor":[r,g,b,a],"orthographicSize":5}
//   {"type":"Engine.Canvas","sortingOrder":0}
//   {"type":"Engine.UI.Image","sprite":"<address>","color":[r,g,b,a]}
//   {"type":"Engine.SpriteRenderer","sprite":"<address>","color":[r,g,b,a],"shader":"<pipeline name>"}
// Sprites are loaded by address through the tracked asset manager and follow the scene being built.
#pragma once

namespace Lumeko::Framework::App {

class EngineSceneComponents {
 public:
  // Once per process; later calls replace the same factories.
  static void Register();
};

}  // namespace Lumeko::Framework::App
