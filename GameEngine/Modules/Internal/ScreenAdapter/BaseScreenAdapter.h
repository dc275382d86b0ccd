// Base of the screen adapters: checks the screen (Info.ScreenSize) when created and again whenever the
// host reports a fold-screen change, while enabled.
//
// A fold text is used only when it is a JSON object whose "x" and "y" are numbers that round (halves to
// even) to 0 .. 2^31 - 1; anything else is ignored with a warning. A side of 0 makes Info.ScreenSize
// read the screen's own size.
#pragma once

#include <string>

#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/EventHandler.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Vector2.h"

namespace Lumeko::Modules::ScreenAdapter {

enum class ScreenAdapterType { Adapter16x9 = 0, Adapter4x3 = 1 };

class BaseScreenAdapter : public Engine::ScriptBehaviour {
 public:
  Engine::Vector2 ScreenSize{1, 1};

  virtual void OnAwake() {}
  virtual void CheckScale(float width, float height) = 0;
  virtual void PreCheckScreen(int width, int height);
  virtual void OnFoldScreenChange(const std::string& dataJson);
  // Reads Info.ScreenSize and calls CheckScale.
  void CheckScreen();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  EventListener::EventHandler handler_;
};

}  // namespace Lumeko::Modules::ScreenAdapter
