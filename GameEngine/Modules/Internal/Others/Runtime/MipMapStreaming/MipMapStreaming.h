// Switches texture mipmap streaming on for its scene: at start, streaming on with `maxLevel` as the
// largest level reduction and `masterLevel` as the global texture limit; at destruction the global
// limit becomes `maxLevel`.
#pragma once

#include "Platform/Core/ScriptBehaviour.h"

namespace Lumeko::Modules::Others {

class MipMapStreaming : public Engine::ScriptBehaviour {
 public:
  int maxLevel = 2;
  int masterLevel = 2;

 protected:
  void Start() override;
  void OnDestroy() override;
};

}  // namespace Lumeko::Modules::Others
