// Lets scene and prefab documents hold the UI widgets. References name nodes of the same document as
// {"ref":"<node id>"} (the graphic, rectangle or widget on that node); enums are their numbers; a value
// of the wrong kind or out of its enum's range is ignored (logged), leaving the default.
//   every selectable: "interactable", "transition" (0 none, 1 colour tint, 2 sprite swap), "targetGraphic",
//     "colors": {"normalColor":[r,g,b,a], "highlightedColor", "pressedColor", "selectedColor",
//     "disabledColor", "colorMultiplier", "fadeDuration"}
//   {"type":"Engine.UI.Button"}
//   {"type":"Engine.UI.Toggle","isOn":true,"graphic":{"ref":..},"group":{"ref":..},"toggleTransition":1}
//   {"type":"Engine.UI.ToggleGroup","allowSwitchOff":false}
//   {"type":"Engine.UI.Slider","minValue":0,"maxValue":1,"wholeNumbers":false,"value":0,"direction":0,
//    "fillRect":{"ref":..},"handleRect":{"ref":..}}
//   {"type":"Engine.UI.Scrollbar","value":0,"size":0.2,"numberOfSteps":0,"direction":0,"handleRect":{"ref":..}}
//   {"type":"Engine.UI.ScrollRect","content":{"ref":..},"viewport":{"ref":..},"horizontal":true,
//    "vertical":true,"movementType":1,"elasticity":0.1,"inertia":true,"decelerationRate":0.135,
//    "scrollSensitivity":1,"horizontalScrollbar":{"ref":..},"verticalScrollbar":{"ref":..}}
//   {"type":"Engine.UI.InputField","text":"","characterLimit":0,"contentType":0,"lineType":0,
//    "readOnly":false,"textComponent":{"ref":..},"placeholder":{"ref":..}}
//   {"type":"Engine.UI.RectMask2D"}
#pragma once

namespace Lumeko::Framework::App {

class EngineWidgetComponents {
 public:
  // Once per process.
  static void Register();
};

}  // namespace Lumeko::Framework::App
