// The device state scripts and the UI read each frame: mouse position, buttons (held, and pressed or
// released this frame), scroll, touches, keys. Screen positions count pixels from the lower-left, y up.
//
// Sources (the window's events, the scripted pointer of tests) change the state at any time; the frame's
// input step (Step::Input, installed by the first source) closes the previous frame: "this frame" edges
// and touch phases are those seen between two steps. Main-thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/Core/Vector3.h"
#include "Platform/Input/Touch.h"

namespace Engine {

enum class KeyCode {
  None = 0, Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32, A = 97, C = 99, V = 118, X = 120,
  Delete = 127, KeypadEnter = 271, UpArrow = 273, DownArrow = 274, RightArrow = 275, LeftArrow = 276,
  Home = 278, End = 279
};

// One keyboard event of a frame, in the order typed: a key pressed (with its modifiers) or a piece of
// text entered (UTF-8; `key` None).
struct KeyboardEvent {
  KeyCode key = KeyCode::None;
  std::string text;
  bool shift = false;
  bool control = false;
};

class Input {
 public:
  static Vector3 mousePosition();
  static void SetMousePosition(Vector3 position);
  static bool GetMouseButton(int button);
  // Pressed or released since the previous input step.
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static void SetMouseButton(int button, bool held);
  static Vector2 mouseScrollDelta();
  static void SetMouseScrollDelta(Vector2 delta);

  // Touches of this frame, in the order the platform lists them.
  static bool touchSupported();
  static void SetTouchSupported(bool supported);
  static int touchCount();
  static Touch GetTouch(int index);  // std::out_of_range for an index outside 0..touchCount-1
  static const std::vector<Touch>& touches();
  // A source reports one finger: down (Began), moved, or lifted (Ended) or cancelled. A finger reported
  // down and up between two steps shows Began in one frame and Ended in the next.
  static void FingerDown(int fingerId, Vector2 position, TouchType type = TouchType::Direct);
  static void FingerMove(int fingerId, Vector2 position);
  static void FingerUp(int fingerId, Vector2 position, bool canceled = false);
  // Replaces this frame's touches as they are (tests that script exact phases and order).
  static void SetTouches(std::vector<Touch> touches);

  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static void SetKey(KeyCode key, bool held);

  // Keys pressed and text entered since the previous input step, in order (text fields read them);
  // `inputString` is this frame's text alone.
  static const std::vector<KeyboardEvent>& keyboardEvents();
  static std::string inputString();
  // A source reports a key press for editing (also held through SetKey) or entered text.
  static void PushKeyboardEvent(KeyboardEvent event);

  // Closes the frame: moves edges and touch phases on. Normally the input step calls it.
  static void NextFrame();
  // Makes sure the input step runs NextFrame each frame.
  static void InstallStep();
  // A device source pumped at each input step before NextFrame (the window's event queue).
  static void AddSource(std::function<void()> pump);
  static void Reset();
};

}  // namespace Engine
