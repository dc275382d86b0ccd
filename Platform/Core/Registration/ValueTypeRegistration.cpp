// The registered fields of the engine value types, in declaration order.
#include "Platform/Core/Registration/ValueTypeRegistration.h"

#include "Platform/Core/Bounds.h"
#include "Platform/Core/BoundsInt.h"
#include "Platform/Core/Color.h"
#include "Platform/Core/Color32.h"
#include "Platform/Core/Quaternion.h"
#include "Platform/Core/Rect.h"
#include "Platform/Core/RectInt.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector2Int.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Core/Vector3Int.h"
#include "Platform/Core/Vector4.h"
#include "Platform/Reflection/Reflect.h"

namespace Engine {

using Reflection::TypeKind;

// Describes the engine's value types to the reflection registry, one block per type, by tying
// field names to member pointers. The blocks say what a type looks like; RegisterValueTypes then
// adds a module whose lister names the same types. A type therefore has to appear in both places
// to be described and listed.
LUMEKO_REFLECT(Vector2) {
  r.Kind(TypeKind::Value).Constructor<float, float>().Names("x", "y");
  r.Field("x", &Vector2::x);
  r.Field("y", &Vector2::y);
}
LUMEKO_REFLECT(Vector3) {
  r.Kind(TypeKind::Value).Constructor<float, float, float>().Names("x", "y", "z").Defaults(0.0f);
  r.Field("x", &Vector3::x);
  r.Field("y", &Vector3::y);
  r.Field("z", &Vector3::z);
}
// From here on the blocks list fields only; Vector2 and Vector3 are the two that also register a
// constructor.
LUMEKO_REFLECT(Vector4) {
  r.Kind(TypeKind::Value);
  r.Field("x", &Vector4::x);
  r.Field("y", &Vector4::y);
  r.Field("z", &Vector4::z);
  r.Field("w", &Vector4::w);
}
LUMEKO_REFLECT(Vector2Int) {
  r.Kind(TypeKind::Value);
  r.Field("x", &Vector2Int::x);
  r.Field("y", &Vector2Int::y);
}
LUMEKO_REFLECT(Vector3Int) {
  r.Kind(TypeKind::Value);
  r.Field("x", &Vector3Int::x);
  r.Field("y", &Vector3Int::y);
  r.Field("z", &Vector3Int::z);
}
LUMEKO_REFLECT(Quaternion) {
  r.Kind(TypeKind::Value);
  r.Field("x", &Quaternion::x);
  r.Field("y", &Quaternion::y);
  r.Field("z", &Quaternion::z);
  r.Field("w", &Quaternion::w);
}
LUMEKO_REFLECT(Color) {
  r.Kind(TypeKind::Value);
  r.Field("r", &Color::r);
  r.Field("g", &Color::g);
  r.Field("b", &Color::b);
  r.Field("a", &Color::a);
}
LUMEKO_REFLECT(Color32) {
  r.Kind(TypeKind::Value);
  r.Field("r", &Color32::r);
  r.Field("g", &Color32::g);
  r.Field("b", &Color32::b);
  r.Field("a", &Color32::a);
}
LUMEKO_REFLECT(Rect) {
  r.Kind(TypeKind::Value);
  r.Field("x", &Rect::x);
  r.Field("y", &Rect::y);
  r.Field("width", &Rect::width);
  r.Field("height", &Rect::height);
}
// The four stored members are the whole state; edges, position and size are computed by methods
// and have no member to bind.
LUMEKO_REFLECT(RectInt) {
  r.Kind(TypeKind::Value);
  r.Field("x", &RectInt::x);
  r.Field("y", &RectInt::y);
  r.Field("width", &RectInt::width);
  r.Field("height", &RectInt::height);
}
LUMEKO_REFLECT(Bounds) {
  r.Kind(TypeKind::Value);
  r.Field("center", &Bounds::center);
  r.Field("extents", &Bounds::extents);
}
// Registers a position and a size, where Bounds registers a center and extents, so code that reads
// fields by name cannot treat the two boxes alike.
LUMEKO_REFLECT(BoundsInt) {
  r.Kind(TypeKind::Value);
  r.Field("position", &BoundsInt::position);
  r.Field("size", &BoundsInt::size);
}

// The static local is initialised on the first call only, so later calls add no second module.
void RegisterValueTypes() {
  static const bool once = Reflection::Registry::AddModule("Engine.Core", [] {
    using Reflection::TypeOf;
    // Keep this list in step with the blocks above when a type is added or removed.
    return std::vector{TypeOf<Vector2>(), TypeOf<Vector3>(),   TypeOf<Vector4>(), TypeOf<Vector2Int>(),
                       TypeOf<Vector3Int>(), TypeOf<Quaternion>(), TypeOf<Color>(),   TypeOf<Color32>(),
                       TypeOf<Rect>(),    TypeOf<RectInt>(),   TypeOf<Bounds>(),  TypeOf<BoundsInt>()};
  });
  (void)once;
}

}  // namespace Engine
