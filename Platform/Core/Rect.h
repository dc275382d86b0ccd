// Axis-aligned rectangle of floats: position (x, y) of its minimum corner and its size.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

#include "Platform/Core/Vector2.h"

namespace Engine {

// Stores a corner and a size and derives the edges, centre and far corner from them on each call,
// so there is no cached state to keep in step. The containment and overlap tests assume width and
// height are not negative.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  constexpr Rect(Vector2 pos, Vector2 size) : x(pos.x), y(pos.y), width(size.x), height(size.y) {}

  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 position() const { return {x, y}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
  constexpr Vector2 min() const { return {xMin(), yMin()}; }
  constexpr Vector2 max() const { return {xMax(), yMax()}; }
  // Minimum edges are inside and maximum edges outside, so a point on the border shared by two
  // adjoining rectangles belongs to one of them only.
  constexpr bool Contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
  constexpr bool Overlaps(const Rect& o) const {
    // Strict comparisons: rectangles that merely touch, such as x from 0 to 10 and from 10 to 15,
    // do not overlap.
    return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
  }
  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }
  constexpr bool operator==(const Rect&) const = default;
};

// Fields registered in Platform/Core/Registration/ValueTypeRegistration.cpp.
LUMEKO_REFLECTABLE(Rect);

}  // namespace Engine
