// Axis-aligned box: centre and extents (half the size).
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

#include "Platform/Core/Vector3.h"

namespace Engine {

struct Bounds {
  Vector3 center;
  Vector3 extents;

  constexpr Bounds() = default;
  // Takes the full size, not the extents: a size of 2 on each axis stores extents of 1.
  constexpr Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}

  constexpr Vector3 size() const { return extents * 2.0f; }
  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }
  constexpr void SetMinMax(Vector3 mn, Vector3 mx) {
    // Extents come first because the centre is derived from them: corners at 0 and 4 give extents
    // 2, then centre 2.
    extents = (mx - mn) * 0.5f;
    center = mn + extents;
  }
  // min() and max() return copies, so both corners are worked out before SetMinMax overwrites the
  // box.
  constexpr void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
  constexpr void Encapsulate(const Bounds& b) {
    // Two opposite corners are enough, since the box is axis-aligned and the other corners mix
    // their coordinates.
    Encapsulate(b.center - b.extents);
    Encapsulate(b.center + b.extents);
  }
  constexpr bool Contains(Vector3 p) const {
    Vector3 a = min(), b = max();
    // Faces count as inside, so a box of size zero still contains its own centre.
    return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
  }
  bool operator==(const Bounds& o) const { return center == o.center && extents == o.extents; }
};

// Fields registered in Platform/Core/Registration/ValueTypeRegistration.cpp.
LUMEKO_REFLECTABLE(Bounds);

}  // namespace Engine
