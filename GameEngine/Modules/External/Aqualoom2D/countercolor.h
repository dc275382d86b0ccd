// Sets the colour of every text mesh of its object and children at start.
#pragma once

#include "Platform/Core/Color.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Reflection/TypeBuilder.h"

class countercolor final : public Engine::ScriptBehaviour {
 public:
  Engine::Color _Color = Engine::Color::white();

 protected:
  void Start() override;
};
LUMEKO_REFLECTABLE(countercolor);
