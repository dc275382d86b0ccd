// A rectangle of whole pixels on an atlas page, origin at the page's lower-left: a free area or a
// placement. Pooled by the manager, so it is a plain record.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Core/Rect.h"

namespace Orbitex {

struct IntegerRectangle {
  std::int32_t x = 0, y = 0, width = 0, height = 0;

  std::int32_t right() const { return x + width; }
  std::int32_t top() const { return y + height; }
  std::int32_t size() const { return width * height; }
  Engine::Rect rect() const {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)};
  }
  // Whether `inner` lies inside this one; shared edges count as inside.
  bool Contains(const IntegerRectangle& inner) const {
    return inner.x >= x && inner.y >= y && inner.right() <= right() && inner.top() <= top();
  }
  // "x{x}_y:{y}_width:{width}_height{height}_top:{top}_right{right}", the form logs and tools compare.
  std::string ToString() const;
};

}  // namespace Orbitex
