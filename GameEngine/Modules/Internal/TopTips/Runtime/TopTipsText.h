// The label of a floating tip: its text and its background, sized to the text plus (20, 10) whenever the
// text changed.
#pragma once

#include <string>

#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"

namespace Engine {
class RectTransform;
}
namespace TMPro {
class TextMeshProUGUI;
}

namespace Lumeko::Modules::TopTips {

class TopTipsText : public Engine::ScriptBehaviour {
 public:
  Engine::Handle<TMPro::TextMeshProUGUI> labelText;
  Engine::Handle<Engine::RectTransform> backgroundRectTransform;
  bool hasChanged = false;

  void SetTextValue(const std::string& text);
  std::string GetTextValue() const;

 protected:
  void Awake() override;
  void Update() override;
  bool CopyTo(Engine::GameObject& target, const Engine::CopyMap& map) const override;
};

// The component on the labels' canvas: keeps its world camera on the main camera across scene changes.
class TopTipsCanvas : public Engine::ScriptBehaviour {
 protected:
  void OnEnable() override;
  void OnDisable() override;
  bool CopyTo(Engine::GameObject& target, const Engine::CopyMap& map) const override;

 private:
  std::uint64_t subscription_ = 0;
};

}  // namespace Lumeko::Modules::TopTips
