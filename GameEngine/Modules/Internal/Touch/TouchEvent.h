// The per-object touch receiver: began, moved and ended handlers and the three flags that decide who
// gets a touch (see LumekoInputModule.h for how touches reach receivers).
//
// Began's result r sets the flags: 0 keeps them; 1 pass and swallow; 2 neither; 3 pass only; 4 swallow
// only; any other value (negative ones too) pass and swallow. Moved and ended reach an awake receiver
// only while `isPassEvent` is set. Handlers run in subscription order and the last one's result counts;
// a script handler returning no integer counts as 0.
#pragma once

#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Event.h"

namespace Lumeko::Modules::Touch {

class TouchEvent : public Engine::ScriptBehaviour {
 public:
  using TouchCallback = Engine::Delegate<int(Engine::Vector2 position, int id)>;
  using TouchCallbackEvent = Engine::Event<int(Engine::Vector2, int)>;

  bool isPassEvent = true;
  bool isSwallowTouch = true;
  bool isSleep = true;
  TouchCallbackEvent callbackBegan;
  TouchCallbackEvent callbackMoved;
  TouchCallbackEvent callbackEnded;

  void OnTouchBegan(Engine::Vector2 position, int fingerId = 0);
  void OnTouchMoved(Engine::Vector2 position, int fingerId = 0);
  void OnTouchEnded(Engine::Vector2 position, int fingerId = 0);
  // Ends this receiver's part in the finger's touch through the current input module, when that is a
  // LumekoInputModule; otherwise nothing.
  void ForceEndTouch(int fingerId = 0);
  void Remove();
  void SetBeganCallback(const TouchCallback& callback);
  void SetMovedCallback(const TouchCallback& callback);
  void SetEndedCallback(const TouchCallback& callback);
  // Empties the three handler lists (also when the component is destroyed).
  void OnDestroy() override;
};

class TouchManager {
 public:
  // The receiver on `obj`, added when missing, with `isSleep` set to the argument; null for no object.
  static TouchEvent* BindTouch(Engine::GameObject* obj, bool isSleep = false);
  static void UnbindTouch(Engine::GameObject* obj);
  static void AwakeTouch(Engine::GameObject* obj) { BindTouch(obj, false); }
  static void SleepTouch(Engine::GameObject* obj) { BindTouch(obj, true); }
};

}  // namespace Lumeko::Modules::Touch
