// A 3D text mesh: text shown in the world at its object, with a colour (data only until a renderer draws it).
#pragma once

#include <string>

#include "Platform/Core/Color.h"
#include "Platform/Core/Component.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Engine {

class TextMesh : public Component {
 public:
  std::string text;
  Color color = Color::white();
  int fontSize = 0;
  float characterSize = 1;
};
LUMEKO_REFLECTABLE(TextMesh);

}  // namespace Engine
