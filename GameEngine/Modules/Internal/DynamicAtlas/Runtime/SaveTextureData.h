// One texture placed in an atlas: its page, how many users hold it, and where it lies on the page.
#pragma once

#include <cstdint>

#include "Platform/Core/Rect.h"

namespace Orbitex {

struct SaveTextureData {
  std::int32_t texIndex = -1;  // the page; -1 until placed
  std::int32_t referenceCount = 0;
  Engine::Rect rect{};  // page pixels
};

}  // namespace Orbitex
