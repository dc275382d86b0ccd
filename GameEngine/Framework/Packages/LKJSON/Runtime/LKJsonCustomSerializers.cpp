// The twelve engine value-type writers.
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonCustomSerializers.h"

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
#include "Platform/Reflection/JsonText.h"

namespace Lumeko::LKJsonCustomSerializers {
namespace {

namespace JsonText = Engine::Reflection::JsonText;

// {"a":1.0,"b":2.0,...}
struct ObjectWriter {
  // The opening brace is already in place, so a size above 1 tells Key that a member precedes it
  // and a comma is due.
  std::string out = "{";
  // The name is written without escaping, so it must hold no quotes, backslashes or control
  // characters. The names passed here are plain literals.
  void Key(const char* k) {
    if (out.size() > 1) out += ',';
    out += '"';
    out += k;
    out += "\":";
  }
  // Returns the writer itself so that calls can be chained; members appear in the order of the
  // calls.
  ObjectWriter& F(const char* k, float v) {
    Key(k);
    JsonText::AppendFloat(out, v);
    return *this;
  }
  ObjectWriter& I(const char* k, std::int64_t v) {
    Key(k);
    JsonText::AppendInt(out, v);
    return *this;
  }
  // The text goes in as it is and must already be complete JSON, such as the result of V3 for a
  // nested vector.
  ObjectWriter& Raw(const char* k, const std::string& text) {
    Key(k);
    out += text;
    return *this;
  }
  // The closing brace goes on a copy, so out itself stays open.
  std::string Done() { return out + '}'; }
};

// Shared by the Vector3 writer and by both parts of Bounds, so a change of shape here reaches all
// of them.
std::string V3(const Engine::Vector3& v) { return ObjectWriter().F("x", v.x).F("y", v.y).F("z", v.z).Done(); }
std::string V3I(const Engine::Vector3Int& v) { return ObjectWriter().I("x", v.x).I("y", v.y).I("z", v.z).Done(); }

}  // namespace

// Defines Serialize for one T. The body expression reads the value through the name v, and p must
// point to an object of exactly type T because the cast is unchecked. Commas inside the body are
// harmless to the macro since they stand within parentheses.
#define LUMEKO_WRITER(T, body)                                           \
  template <> std::string ValueTypeSerializer<T>::Serialize(const void* p) const { \
    const T& v = *static_cast<const T*>(p);                              \
    return body;                                                         \
  }

LUMEKO_WRITER(Engine::Quaternion, ObjectWriter().F("x", v.x).F("y", v.y).F("z", v.z).F("w", v.w).Done())
LUMEKO_WRITER(Engine::Vector4, ObjectWriter().F("x", v.x).F("y", v.y).F("z", v.z).F("w", v.w).Done())
LUMEKO_WRITER(Engine::Vector3, V3(v))
LUMEKO_WRITER(Engine::Vector3Int, V3I(v))
LUMEKO_WRITER(Engine::Vector2, ObjectWriter().F("x", v.x).F("y", v.y).Done())
LUMEKO_WRITER(Engine::Vector2Int, ObjectWriter().I("x", v.x).I("y", v.y).Done())
LUMEKO_WRITER(Engine::Rect, ObjectWriter().F("x", v.x).F("y", v.y).F("width", v.width).F("height", v.height).Done())
LUMEKO_WRITER(Engine::RectInt, ObjectWriter().I("x", v.x).I("y", v.y).I("width", v.width).I("height", v.height).Done())
LUMEKO_WRITER(Engine::Bounds, ObjectWriter().Raw("center", V3(v.center)).Raw("size", V3(v.size())).Done())
LUMEKO_WRITER(Engine::BoundsInt, ObjectWriter().Raw("position", V3I(v.position)).Raw("size", V3I(v.size)).Done())
LUMEKO_WRITER(Engine::Color, ObjectWriter().F("r", v.r).F("g", v.g).F("b", v.b).F("a", v.a).Done())
LUMEKO_WRITER(Engine::Color32, ObjectWriter().I("r", v.r).I("g", v.g).I("b", v.b).I("a", v.a).Done())
#undef LUMEKO_WRITER

const std::vector<const ILKJsonCustomSerializer*>& All() {
  // The writers are built once, on the first call, and the list below holds their addresses, which
  // stay valid until the program shuts down. Initialisation of local statics is thread-safe in
  // C++.
  static const ValueTypeSerializer<Engine::Quaternion> quaternion;
  static const ValueTypeSerializer<Engine::Vector4> vector4;
  static const ValueTypeSerializer<Engine::Vector3> vector3;
  static const ValueTypeSerializer<Engine::Vector3Int> vector3Int;
  static const ValueTypeSerializer<Engine::Vector2> vector2;
  static const ValueTypeSerializer<Engine::Vector2Int> vector2Int;
  static const ValueTypeSerializer<Engine::Rect> rect;
  static const ValueTypeSerializer<Engine::RectInt> rectInt;
  static const ValueTypeSerializer<Engine::Bounds> bounds;
  static const ValueTypeSerializer<Engine::BoundsInt> boundsInt;
  static const ValueTypeSerializer<Engine::Color> color;
  static const ValueTypeSerializer<Engine::Color32> color32;
  // Declared after the writers, so it is destroyed before them and never holds pointers to dead
  // objects. A new value type needs a LUMEKO_WRITER line, a static writer above and an entry here.
  static const std::vector<const ILKJsonCustomSerializer*> all{&quaternion, &vector4, &vector3, &vector3Int,
                                                               &vector2,    &vector2Int, &rect, &rectInt,
                                                               &bounds,     &boundsInt, &color, &color32};
  return all;
}

}  // namespace Lumeko::LKJsonCustomSerializers
