// A floating label on a scene object: while enabled it holds a label (TopTipsText) that follows the
// object's world position, moved at most every 0.1 seconds after the frame's updates.
#pragma once

#include <string>

#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"

namespace Lumeko::Modules::TopTips {

class TopTipsText;

class TopTipsNode : public Engine::ScriptBehaviour {
 public:
  static constexpr float UpdateInterval = 0.1f;
  Engine::Handle<TopTipsText> Target;
  float timer = 0;

  // The label's text; nothing when the node has no label.
  void SetText(const std::string& value);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
};

}  // namespace Lumeko::Modules::TopTips
