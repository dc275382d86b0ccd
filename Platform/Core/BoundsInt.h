// Axis-aligned box of integers: minimum corner and size.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

#include "Platform/Core/Vector3Int.h"

namespace Engine {

struct BoundsInt {
  Vector3Int position;
  Vector3Int size;

  constexpr BoundsInt() = default;
  constexpr BoundsInt(Vector3Int pos, Vector3Int sz) : position(pos), size(sz) {}

  constexpr Vector3Int min() const { return position; }
  constexpr Vector3Int max() const { return position + size; }
  constexpr bool operator==(const BoundsInt&) const = default;
};

// Fields registered in Platform/Core/Registration/ValueTypeRegistration.cpp.
LUMEKO_REFLECTABLE(BoundsInt);

}  // namespace Engine
