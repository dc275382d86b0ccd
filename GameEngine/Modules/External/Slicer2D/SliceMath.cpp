/*
 * Computes where a subject edge crosses a clip edge and describes the clipping's small types to
 * the reflection system. GetCrossPoint solves both edge parameters with 2D cross products and
 * leaves early with a default vertex when there is no proper crossing, so a type of NONE marks
 * that case. The reflection blocks after it only bind names to members and constructors.
 */
#include "GameEngine/Modules/External/Slicer2D/SliceMath.h"

#include <cmath>

#include "GameEngine/Modules/External/Slicer2D/DbNode.h"
#include "GameEngine/Modules/External/Slicer2D/PolyCollectionType.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Modules::External::Slice2D {

namespace {
// nearbyint rounds ties to even in the default rounding mode; x * 1000 stays a float product.
float OnGrid(float v) { return std::nearbyint(v * 1000.0f) / 1000.0f; }
}  // namespace

// Works in x and y alone; z is ignored. For (0,0)->(2,0) against (1,-1)->(1,1), a = 4, u = 2/4 and
// t = 2/4, which gives the point (1,0) with type OUT. Swapping the clip edge's ends makes a = -4
// and the type IN.
Vector2D SliceMath::GetCrossPoint(Engine::Vector3 pt1, Engine::Vector3 pt2, Engine::Vector3 pt3, Engine::Vector3 pt4) {
  float rx = pt2.x - pt1.x, ry = pt2.y - pt1.y;
  float sx = pt4.x - pt3.x, sy = pt4.y - pt3.y;
  float a = rx * sy - ry * sx;
  // A zero cross product means parallel or collinear edges, or an edge without length; the
  // divisions below need it excluded.
  if (a == 0) return {};
  float wx = pt3.x - pt1.x, wy = pt3.y - pt1.y;
  float u = (wx * ry - wy * rx) / a;
  // The negated form also rejects NaN.
  if (!(u > 0 && u < 1)) return {};
  float t = (wx * sy - wy * sx) / a;
  if (!(t > 0 && t < 1)) return {};
  float x = pt1.x + t * rx, y = pt1.y + t * ry;
  // Only the position goes on the grid. t and u stay unrounded, so crossings that share a grid
  // point can still differ in their parameters.
  return {OnGrid(x), OnGrid(y), t, u, {}, a < 0 ? IntersectionType::IN : IntersectionType::OUT};
}

LUMEKO_REFLECT(SliceMath) {
  r.Name("Lumeko.Modules.External.Slice2D.SliceMath").Kind(Engine::Reflection::TypeKind::StaticClass);
  r.StaticMethod("GetCrossPoint", &SliceMath::GetCrossPoint).Names("pt1", "pt2", "pt3", "pt4");
}

LUMEKO_REFLECT(IntersectionType) {
  r.Name("Lumeko.Modules.External.Slice2D.IntersectionType");
  r.Constant("NONE", IntersectionType::NONE).Constant("IN", IntersectionType::IN).Constant("OUT", IntersectionType::OUT);
}

LUMEKO_REFLECT(PolyCollectionType) {
  r.Name("Lumeko.Modules.External.Slice2D.Slicer2D.PolyCollectionType");
  r.Constant("AANDB", PolyCollectionType::AANDB).Constant("AUNIONB", PolyCollectionType::AUNIONB);
  r.Constant("ASUBB", PolyCollectionType::ASUBB).Constant("BSUBA", PolyCollectionType::BSUBA);
}

LUMEKO_REFLECT(Vector2D) {
  using Engine::Reflection::TypeKind;
  r.Name("Lumeko.Modules.External.Slice2D.Vector2D").Kind(TypeKind::Value);
  r.Constructor<float, float, float, float, std::string, IntersectionType>().Names("x", "y", "crossA", "crossB", "name",
                                                                                 "type");
  r.Field("x", &Vector2D::x);
  r.Field("y", &Vector2D::y);
  r.Field("crossA", &Vector2D::crossA);
  r.Field("crossB", &Vector2D::crossB);
  r.Field("name", &Vector2D::name);
  r.Field("type", &Vector2D::type);
  // The lambda turns the member operator into a two-argument static method.
  r.StaticMethod("op_Subtraction", [](const Vector2D& a, const Vector2D& b) { return a - b; }).Names("a", "b");
  r.Property("sqrMagnitude", &Vector2D::sqrMagnitude);
}

LUMEKO_REFLECT(DbNode<Vector2D>) {
  using Node = DbNode<Vector2D>;
  r.Name("Lumeko.Modules.External.Slice2D.DbNode");
  r.Constructor<>();
  r.Constructor<Vector2D>().Names("data");
  r.Field("Data", &Node::Data);
  r.Property("PrevCliped", [](const Node& n) { return n.PrevCliped; });
  r.Property("NextCliped", [](const Node& n) { return n.NextCliped; });
  r.Property("PrevClip", [](const Node& n) { return n.PrevClip; });
  r.Property("NextClip", [](const Node& n) { return n.NextClip; });
}

}  // namespace Lumeko::Modules::External::Slice2D
