/*
 * Edits an outline stored in the object's local frame and turns it into convex shapes for the
 * native module. Edits change pointsList, while GetPolyShape works on a transformed copy in
 * PointsCopy, so reordering or replacing points there leaves the stored outline alone. An outline
 * that is already convex and small enough becomes one shape. Otherwise it is decomposed: the first
 * piece is returned to the caller and the others go to the subclass through InitialiseWithShape.
 */
#include "GameEngine/Modules/External/Aqualoom2D/Shapes/AQCorporeal.h"

#include <algorithm>

#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIShape.h"
#include "GameEngine/Modules/External/Aqualoom2D/Shapes/AQShapeTools.h"
#include "GameEngine/Modules/External/Aqualoom2D/Shapes/PolygonDecomposerAPI.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Reflect.h"

void AQCorporeal::DefinePoints(const Points& points) {
  if (!TakesDefinedPoints()) return;
  pointsList.clear();
  pointsList.insert(pointsList.end(), points.begin(), points.end());
}

void AQCorporeal::RefreshPoints(Points points) {
  if (!TakesDefinedPoints()) return;
  pointsList = std::move(points);
}

// The offset is added to the world position first, so the inverse transform undoes rotation and
// scale as well. With the object at (5, 0), unrotated and scaled by 2, an offset of (2, 0) is
// world (7, 0) and is stored as (1, 0).
Engine::Vector3 AQCorporeal::LocalOf(Engine::Vector3 pos) const {
  return transform()->InverseTransformPoint(transform()->position() + pos);
}

// allowEnd admits the index one past the last point, which InsertPoint uses to append: with 3
// points, 3 is valid there but an error for EditPoint and RemovePoint.
bool AQCorporeal::InRange(int index, bool allowEnd) const {
  auto n = static_cast<int>(pointsList.size());
  if (index >= 0 && (index < n || (allowEnd && index == n))) return true;
  Engine::Debug::LogError("outline point " + std::to_string(index) + " is out of range");
  return false;
}

void AQCorporeal::EditPoint(int index, Engine::Vector3 pos) {
  if (InRange(index, false)) (pointsList)[static_cast<std::size_t>(index)] = LocalOf(pos);
}

void AQCorporeal::RemovePoint(int index) {
  if (InRange(index, false)) pointsList.erase(pointsList.begin() + index);
}

void AQCorporeal::AddPoint(Engine::Vector3 pos) { pointsList.push_back(LocalOf(pos)); }

void AQCorporeal::InsertPoint(int index, Engine::Vector3 pos) {
  if (InRange(index, true)) pointsList.insert(pointsList.begin() + index, LocalOf(pos));
}

LfHandle AQCorporeal::GetPolyShape(int NumberOfSides, float radius, Engine::Vector3 position) {
  // The generated outline is stored, so later calls reuse it and ignore NumberOfSides and radius
  // until the points are emptied.
  if (pointsList.empty()) pointsList = AQShapeTools::makePolyPoints(NumberOfSides, radius);
  const Engine::Transform& t = *transform();
  PointsCopy = AQShapeTools::TransformPoints(t, position, pointsList);
  if (AQShapeTools::CheckComplex(PointsCopy)) {
    LogComplex();
    // Only the copy is replaced, by a four-sided outline of radius 1. The stored outline still
    // crosses itself, so the next call logs again.
    PointsCopy = AQShapeTools::TransformPoints(t, position, AQShapeTools::makePolyPoints(4, 1));
  }
  // The order is tested after the transform because a mirroring scale reverses it.
  if (!AQShapeTools::CheckAntiClockwise(PointsCopy)) std::reverse(PointsCopy.begin(), PointsCopy.end());
  if (PointsCopy.size() <= 8 && AQShapeTools::CheckConvex(PointsCopy))
    return AQAPIShape::GetPolygonShapeDef(AQShapeTools::GetfloatArray(PointsCopy));

  PolygonDecomposerAPI::Polygon outline;
  for (const Engine::Vector3& p : PointsCopy) outline.push_back({p.x, p.y});
  std::vector<PolygonDecomposerAPI::Polygon> pieces = PolygonDecomposerAPI::DecomposePolygon(outline);
  if (pieces.empty()) return 0;
  auto shapeOf = [](const PolygonDecomposerAPI::Polygon& piece) {
    return AQAPIShape::GetPolygonShapeDef(AQShapeTools::GetfloatArray(AQShapeTools::Vec2listToVec3Array(piece)));
  };
  if (pieces.size() > 1) {
    // The list is reset before the loop, so InitialiseWithShape starts with an empty one. With 3
    // pieces, 1 and 2 go through it and 0 is returned; a single piece leaves SubPtrs as it was.
    SubPtrs.emplace();
    for (std::size_t i = 1; i < pieces.size(); ++i) InitialiseWithShape(shapeOf(pieces[i]));
  }
  return shapeOf(pieces[0]);
}

LUMEKO_REFLECT(AQCorporeal) {
  r.Name("AQCorporeal").Base<AQThing>();
  r.Field("Drawing", &AQCorporeal::Drawing);
  r.Field("drawingfirstpoint", &AQCorporeal::drawingfirstpoint);
  r.Field("DontDrawLoop", &AQCorporeal::DontDrawLoop);
  r.Field("ClosestDist", &AQCorporeal::ClosestDist);
  r.Field("EditMe", &AQCorporeal::EditMe);
  r.Field("pointsList", &AQCorporeal::pointsList);
  r.Field("PointsCopy", &AQCorporeal::PointsCopy);
  // An unset list reads as an empty one here.
  r.Property("SubPtrs", [](const AQCorporeal& c) { return c.SubPtrs.value_or(std::vector<LfHandle>{}); });
  r.Method("GetPoints", [](AQCorporeal& c) -> AQCorporeal::Points { return c.GetPoints(); });
  r.Method("DefinePoints", &AQCorporeal::DefinePoints);
  r.Method("RefreshPoints", &AQCorporeal::RefreshPoints);
  r.Method("EditPoint", &AQCorporeal::EditPoint);
  r.Method("EmptyPoints", &AQCorporeal::EmptyPoints);
  r.Method("RemovePoint", &AQCorporeal::RemovePoint);
  r.Method("AddPoint", &AQCorporeal::AddPoint);
  r.Method("InsertPoint", &AQCorporeal::InsertPoint);
  r.Method("InitialiseWithShape", &AQCorporeal::InitialiseWithShape);
  r.Method("LogComplex", &AQCorporeal::LogComplex);
  r.Method("GetPolyShape", &AQCorporeal::GetPolyShape);
}
