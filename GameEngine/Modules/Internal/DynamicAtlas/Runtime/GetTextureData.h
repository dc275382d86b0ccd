// One request waiting for a texture to be placed, and the answer it gets.
#pragma once

#include <memory>
#include <string>

#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/Delegate.h"
#include "Platform/Core/Rect.h"

namespace Orbitex {

// Success: the page texture and the texture's rectangle on it. Failure: null and (0, 0, 0, 0).
using OnCallBackTexRect = Engine::Delegate<void(std::shared_ptr<Engine::Assets::Texture2D> tex, Engine::Rect rect)>;

struct GetTextureData {
  std::string name;
  OnCallBackTexRect callback;
};

}  // namespace Orbitex
