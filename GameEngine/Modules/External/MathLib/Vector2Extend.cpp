/*
 * Maps 2D points between a transform's local space and the world by way of 3D points with z = 0,
 * and exposes both directions to reflection with a null check in front.
 */
#include "GameEngine/Modules/External/MathLib/Vector2Extend.h"

#include "Platform/Reflection/Reflect.h"
#include "Platform/Text/ArgumentException.h"

namespace Lumeko::Modules::External::MathLib {

// The resulting z is dropped, so ToLocal undoes this only when the transform does not tilt the xy
// plane. With a plain offset of (3, 4), point (1, 2) becomes (4, 6).
Engine::Vector2 Vector2Extend::ToWorld(Engine::Vector2 point, const Engine::Transform& transform) {
  Engine::Vector3 w = transform.TransformPoint({point.x, point.y, 0});
  return {w.x, w.y};
}

Engine::Vector2 Vector2Extend::ToLocal(Engine::Vector2 worldPoint, const Engine::Transform& transform) {
  Engine::Vector3 l = transform.InverseTransformPoint({worldPoint.x, worldPoint.y, 0});
  return {l.x, l.y};
}

LUMEKO_REFLECT(Vector2Extend) {
  r.Name("Lumeko.Modules.External.MathLib.Vector2Extend").Kind(Engine::Reflection::TypeKind::StaticClass);
  // Transforms cross as references: a null one is an argument error.
  auto need = [](const Engine::Transform* t) -> const Engine::Transform& {
    // The check must come before the dereference, since ToWorld and ToLocal take a reference and
    // cannot test for null.
    if (!t) throw Engine::ArgumentNullException("transform");
    return *t;
  };
  r.StaticMethod("ToWorld", [need](Engine::Vector2 p, const Engine::Transform* t) { return Vector2Extend::ToWorld(p, need(t)); })
      .Names("point", "transform");
  r.StaticMethod("ToLocal", [need](Engine::Vector2 p, const Engine::Transform* t) { return Vector2Extend::ToLocal(p, need(t)); })
      .Names("worldPoint", "transform");
}

}  // namespace Lumeko::Modules::External::MathLib
