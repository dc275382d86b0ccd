// The fixed JSON shapes of the engine's vector, rectangle, bounds, rotation and colour values.
#pragma once

#include <string>
#include <typeindex>
#include <vector>

namespace Lumeko {

class ILKJsonCustomSerializer {
 public:
  virtual ~ILKJsonCustomSerializer() = default;
  // The exact type this writer handles.
  virtual std::type_index TargetType() const = 0;
  // The JSON text of the value at `value` (an object of TargetType), inserted into the output unchanged.
  virtual std::string Serialize(const void* value) const = 0;
};

namespace LKJsonCustomSerializers {

// Writes T's members in their fixed order; specialised for each of the twelve engine value types.
template <class T> class ValueTypeSerializer : public ILKJsonCustomSerializer {
 public:
  std::type_index TargetType() const override { return typeid(T); }
  std::string Serialize(const void* value) const override;
};

// The registered writers, in lookup order: Quaternion, Vector4, Vector3, Vector3Int, Vector2,
// Vector2Int, Rect, RectInt, Bounds, BoundsInt, Color, Color32.
const std::vector<const ILKJsonCustomSerializer*>& All();

}  // namespace LKJsonCustomSerializers
}  // namespace Lumeko
