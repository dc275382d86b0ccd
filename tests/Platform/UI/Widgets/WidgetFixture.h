// A fresh engine with an overlay canvas (world x/y are screen pixels, 1920 x 1080, centre 960, 540), an
// event system and the scripted pointer and keys; widgets are built from rectangles placed around the
// centre, and a step list drives the pointer one frame per step.
#pragma once

#include <string>
#include <vector>

#include "Platform/Core/GameObject.h"
#include "Platform/Input/Input.h"
#include "Platform/Input/ScriptedKeys.h"
#include "Platform/Input/ScriptedPointer.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace Lumeko::Testing {

class WidgetFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Engine::Input::Reset();
    Engine::GameObject::Create("EventSystem").AddComponent<Engine::EventSystems::EventSystem>();
    canvas = &Engine::GameObject::Create<Engine::RectTransform>("Canvas");
    canvas->AddComponent<Engine::Canvas>();
    canvas->AddComponent<Engine::EventSystems::GraphicRaycaster>();
  }
  void TearDown() override {
    Engine::Input::Reset();
    EngineFixture::TearDown();
  }

  // A rectangle of `size` whose centre is `centre` px from its parent's centre (the canvas: the screen's).
  Engine::RectTransform& Box(const std::string& name, Engine::Vector2 centre, Engine::Vector2 size,
                             Engine::GameObject* parent = nullptr, bool image = true) {
    Engine::GameObject& go = Engine::GameObject::Create<Engine::RectTransform>(name);
    go.transform()->SetParent((parent ? parent : canvas)->transform(), false);
    auto* rt = static_cast<Engine::RectTransform*>(go.transform());
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(centre);
    if (image) go.AddComponent<Engine::UI::Image>();
    return *rt;
  }
  // Stretches `rt` over its parent.
  static void Stretch(Engine::RectTransform& rt) {
    rt.SetAnchorMin({0, 0});
    rt.SetAnchorMax({1, 1});
    rt.SetSizeDelta({0, 0});
    rt.SetAnchoredPosition({0, 0});
  }

  // Pointer steps, one frame each: 'm' moves to `at`, 'p' moves and presses, 'r' moves and releases.
  struct Step {
    char kind;
    Engine::Vector2 at;
  };
  void Run(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      Engine::ScriptedPointer::MoveTo(s.at);
      if (s.kind == 'p') Engine::ScriptedPointer::Press();
      if (s.kind == 'r') Engine::ScriptedPointer::Release();
      Frames(1);
    }
  }
  // A point `dx`, `dy` px from the screen centre.
  static Engine::Vector2 C(float dx = 0, float dy = 0) { return {960 + dx, 540 + dy}; }

  Engine::GameObject* canvas = nullptr;
  std::vector<std::string> events;
};

}  // namespace Lumeko::Testing
