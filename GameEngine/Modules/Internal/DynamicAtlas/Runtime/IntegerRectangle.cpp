/*
 * Builds the rectangle's text form, whose separators are uneven: a colon follows only y, width and
 * top.
 */
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/IntegerRectangle.h"

namespace Orbitex {

std::string IntegerRectangle::ToString() const {
  return "x" + std::to_string(x) + "_y:" + std::to_string(y) + "_width:" + std::to_string(width) + "_height" +
         std::to_string(height) + "_top:" + std::to_string(top()) + "_right" + std::to_string(right());
}

}  // namespace Orbitex
