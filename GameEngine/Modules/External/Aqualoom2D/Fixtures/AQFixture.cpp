/*
 * Turns fixture components into native fixtures on their body. Initialise claims an index on the
 * body, settles friction and restitution, asks the concrete kind for a shape through GetShape, and
 * attaches the result as ThingPtr. A kind that needs several native shapes passes the others to
 * InitialiseWithShape during GetShape, and they collect in SubPtrs. Filter changes and deletion
 * therefore go to ThingPtr and to each handle in SubPtrs. The box kind also keeps its outline in
 * step with its settings between calls.
 */
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIFixture.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIShape.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureBox.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureChainShape.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureCircle.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixturePoly.h"
#include "GameEngine/Modules/External/Aqualoom2D/Shapes/AQShapeTools.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Reflect.h"

using Engine::Vector2;
using Engine::Vector3;

namespace {
// Compares the squared distance, so vectors count as different from about 0.00001 apart. A change
// of 0.00002 on x gives 4e-10 and passes; 0.000005 gives 2.5e-11 and is ignored.
bool Differ(Vector2 a, Vector2 b) {
  Vector2 d = a - b;
  return d.x * d.x + d.y * d.y >= 9.9999994e-11f;
}
}  // namespace

// ---- AQFixture -------------------------------------------------------------------------------------

void AQFixture::GetPhysProps() {
  // An assigned material overrides both defaults together. Only the two fields change here: a
  // native fixture gets the values when Attach creates it, so a later call does not alter existing
  // ones.
  actualRestitution = PhysMaterial ? PhysMaterial->bounciness : defaultRestitution;
  actualFriction = PhysMaterial ? PhysMaterial->friction : defaultFriction;
}

// Reads Shapetype, the actual friction and restitution, and myIndex, so all of them must be set
// before the call. The group index is narrowed to 16 bits; keep it within -32768 to 32767.
LfHandle AQFixture::Attach(LfHandle shape) {
  AQBody* b = body.Get();
  LfHandle f = AQAPIFixture::AddFixture(b ? b->ThingPtr : 0, static_cast<int>(Shapetype), shape, Density,
                                        actualFriction, actualRestitution, IsSensor, myIndex);
  AQAPIFixture::SetFixtureFilterData(f, static_cast<std::int16_t>(CollisionGroupIndex), categoryBits, maskBits);
  return f;
}

void AQFixture::Initialise(AQBody& bod) {
  // Body, index and surface values come before GetShape, because extra shapes are attached from
  // inside it and use all three.
  body = &bod;
  myIndex = bod.AddFixture(*this);
  GetPhysProps();
  LfHandle shape = GetShape();  // may add the extra fixtures first
  ThingPtr = Attach(shape);
}

void AQFixture::InitialiseWithShape(LfHandle shape) {
  if (body.IsNull()) {
    Engine::Debug::LogError("Fixture # " + std::to_string(myIndex) + " has no body: its extra shapes add no fixtures");
    return;
  }
  // The list is created on the first extra shape, so a fixture with a single native shape can
  // leave SubPtrs empty.
  if (!SubPtrs) SubPtrs.emplace();
  SubPtrs->push_back(Attach(shape));
}

// Removes the fixture, not the body: first the body's entry for this index, then the main native
// fixture and the extra ones. The handles stay in the members, so call it once per created
// fixture.
void AQFixture::DeleteBody() {
  AQBody* b = body.Get();
  if (b) b->RemoveFixture(myIndex);
  LfHandle bodyPtr = b ? b->ThingPtr : 0;
  AQAPIFixture::DeleteFixture(bodyPtr, ThingPtr);
  if (SubPtrs)
    for (LfHandle h : *SubPtrs) AQAPIFixture::DeleteFixture(bodyPtr, h);
}

void AQFixture::Delete() {
  // The native side goes first, while the handles and the body link still exist. DestroyImmediate
  // ends this component, so nothing may touch its members afterwards.
  DeleteBody();
  Engine::Object::DestroyImmediate(this);
}

// Passes the filter to the extra fixtures too, so the whole outline collides alike. The
// component's own filter fields are not written, and Attach reads those fields for any fixture
// added later.
void AQFixture::SetFixtureFilterData(std::int16_t groupIndex, std::uint16_t category, std::uint16_t mask) {
  AQAPIFixture::SetFixtureFilterData(ThingPtr, groupIndex, category, mask);
  if (SubPtrs)
    for (LfHandle h : *SubPtrs) AQAPIFixture::SetFixtureFilterData(h, groupIndex, category, mask);
}

void AQFixture::LogComplex() {
  AQBody* b = body.Get();
  Engine::Debug::LogError("Polygon fixture # " + std::to_string(myIndex) + " on Body # " +
                          std::to_string(b ? b->myIndex() : 0) +
                          " is complex! ie. has self intersecting edges. Creating default shape instead");
}

// ---- Kinds -----------------------------------------------------------------------------------------

LfHandle AQFixtureBox::GetShape() {
  Shapetype = AQShapeTypes::Box;
  if (pointsList.empty()) pointsList = AQShapeTools::MakeBoxPoints(Size);
  // Works on a copy. Shifting pointsList itself without updating LastOffset would make
  // UpdateOutline apply the same offset twice. With Offset (1, 0) and LastOffset (0, 0) the copy
  // moves by (1, 0); once UpdateOutline has run, the difference is zero.
  Points outline = pointsList;
  AQShapeTools::OffsetPoints(Offset - LastOffset, outline);
  PointsCopy = AQShapeTools::TransformPoints(*transform(), transform()->position(), outline);
  return AQAPIShape::GetPolygonShapeDef(AQShapeTools::GetfloatArray(PointsCopy));
}

void AQFixtureBox::UpdateOutline() {
  if (Differ(Size, LastSize)) {
    pointsList = AQShapeTools::MakeBoxPoints(Size);
    // A fresh outline is neither moved nor turned, so the remembered offset and rotation are reset
    // and the two steps below apply the full values again.
    LastRotation = 0;
    LastOffset = {0, 0};
    LastSize = Size;
  }
  if (Differ(Offset, LastOffset)) {
    AQShapeTools::OffsetPoints(Offset - LastOffset, pointsList);
    LastOffset = Offset;
  }
  // Comes after the move, so that the pivot, Offset, is already the centre of the box. Only the
  // difference is applied: going from 30 to 45 turns the points by 15.
  if (Rotation != LastRotation) {
    AQShapeTools::RotatePoints(pointsList, Rotation - LastRotation, {Offset.x, Offset.y, 0});
    LastRotation = Rotation;
  }
}

// Radius 0.25 under scale (2, -3) becomes 0.5. The centre is the transformed offset minus the
// object's position: Offset (1, 0) on an unrotated object at (5, 3) with scale 2 maps to (7, 3),
// giving (2, 0).
LfHandle AQFixtureCircle::GetShape() {
  Shapetype = AQShapeTypes::Circle;
  Vector3 scale = transform()->lossyScale();
  // The smaller magnitude: a mirrored object (negative scale) keeps a positive radius.
  AdjustedRadius = Radius * std::min(std::fabs(scale.x), std::fabs(scale.y));
  Vector3 centre = transform()->TransformPoint({Offset.x, Offset.y, 0}) - transform()->position();
  PointCopy = centre;
  return AQAPIShape::GetCircleShapeDef(AdjustedRadius, centre.x, centre.y);
}

LfHandle AQFixturePoly::GetShape() {
  // Box and Polygon share one code, so this is also the polygon code. It is set before the shape
  // is built because Attach sends it with any extra piece as well.
  Shapetype = AQShapeTypes::Box;
  return GetPolyShape(NumberOfSides, radius, transform()->position());
}

void AQFixtureChainShape::Initialise(AQBody& bod) {
  // Rejected before the base call, so no index is taken on the body. An empty list passes, because
  // GetShape fills in default points.
  if (pointsList.size() == 1) {
    Engine::Debug::LogError("Chain fixture on '" + name() + "' has one point; a chain needs at least 2. No fixture made");
    return;
  }
  AQFixture::Initialise(bod);
}

LfHandle AQFixtureChainShape::GetShape() {
  if (pointsList.empty()) pointsList = AQShapeTools::MakeEdgePoints();
  PointsCopy = AQShapeTools::TransformPoints(*transform(), transform()->position(), pointsList);
  const Points& p = PointsCopy;
  std::size_t n = p.size();
  // Two points make a single edge; the closing edge of the loop below would only run back over it.
  if (n < 3) {
    Shapetype = AQShapeTypes::Edge;
    return AQAPIShape::GetEdgeShapeDef(p[0].x, p[0].y, p[1].x, p[1].y);
  }
  if (IsEdge) {
    // Set before the loop, since InitialiseWithShape attaches each edge with this code.
    Shapetype = AQShapeTypes::Edge;
    SubPtrs.emplace();
    // The edge from point 0 to point 1 is returned as the main fixture, so the extra ones start at
    // point 1, and the modulo closes the outline. Four points give 1-2, 2-3 and 3-0 here plus 0-1
    // below. IsLoop plays no part in this mode.
    for (std::size_t i = 1; i < n; ++i) {
      const Vector3& a = p[i];
      const Vector3& b = p[(i + 1) % n];
      InitialiseWithShape(AQAPIShape::GetEdgeShapeDef(a.x, a.y, b.x, b.y));
    }
    return AQAPIShape::GetEdgeShapeDef(p[0].x, p[0].y, p[1].x, p[1].y);
  }
  Shapetype = AQShapeTypes::ChainShape;
  return AQAPIShape::GetChainShapeDef(AQShapeTools::GetfloatArray(p), IsLoop);
}

// ---- Registration ----------------------------------------------------------------------------------

LUMEKO_REFLECT(AQShapeTypes) {
  // Box and Polygon have the same value, so the number alone cannot tell which name was meant.
  r.Name("AQShapeTypes");
  r.Constant("Box", AQShapeTypes::Box).Constant("Polygon", AQShapeTypes::Polygon);
  r.Constant("Circle", AQShapeTypes::Circle).Constant("Edge", AQShapeTypes::Edge);
  r.Constant("ChainShape", AQShapeTypes::ChainShape);
}

LUMEKO_REFLECT(AQFixture) {
  r.Name("AQFixture").Base<AQCorporeal>();
  r.Field("Density", &AQFixture::Density);
  r.Field("IsSensor", &AQFixture::IsSensor);
  r.Field("Offset", &AQFixture::Offset);
  r.Field("PhysMaterial", &AQFixture::PhysMaterial);
  r.Field("CollisionGroupIndex", &AQFixture::CollisionGroupIndex);
  r.Field("actualRestitution", &AQFixture::actualRestitution);
  r.Field("actualFriction", &AQFixture::actualFriction);
  r.Field("defaultRestitution", &AQFixture::defaultRestitution);
  r.Field("defaultFriction", &AQFixture::defaultFriction);
  r.Field("Shapetype", &AQFixture::Shapetype);
  r.Field("myIndex", &AQFixture::myIndex);
  // Read-only by name: the link to the body is made in Initialise, together with the index.
  r.Property("body", [](const AQFixture& f) { return f.body.Get(); });
  r.Field("categoryBits", &AQFixture::categoryBits);
  r.Field("maskBits", &AQFixture::maskBits);
  r.Method("DeleteBody", &AQFixture::DeleteBody);
  r.Method("GetShape", &AQFixture::GetShape);
  // Wrapped because Initialise takes a reference; a null body is ignored. The call stays virtual,
  // so a chain's point check still applies.
  r.Method("Initialise", [](AQFixture& f, AQBody* b) { if (b) f.Initialise(*b); });
  r.Method("SetFixtureFilterData", &AQFixture::SetFixtureFilterData);
  r.Method("GetPhysProps", &AQFixture::GetPhysProps);
}

LUMEKO_REFLECT(AQFixtureBox) {
  r.Name("AQFixtureBox").Base<AQFixture>();
  r.Field("Size", &AQFixtureBox::Size);
  r.Field("Rotation", &AQFixtureBox::Rotation);
  // The Last values steer UpdateOutline: setting LastSize away from Size, for example, forces a
  // rebuild on the next fixed step.
  r.Field("LastOffset", &AQFixtureBox::LastOffset);
  r.Field("LastRotation", &AQFixtureBox::LastRotation);
  r.Field("LastSize", &AQFixtureBox::LastSize);
}

LUMEKO_REFLECT(AQFixtureCircle) {
  r.Name("AQFixtureCircle").Base<AQFixture>();
  r.Field("Radius", &AQFixtureCircle::Radius);
  r.Field("PointCopy", &AQFixtureCircle::PointCopy);
  r.Field("AdjustedRadius", &AQFixtureCircle::AdjustedRadius);
}

LUMEKO_REFLECT(AQFixturePoly) {
  r.Name("AQFixturePoly").Base<AQFixture>();
  r.Field("Rotation", &AQFixturePoly::Rotation);
  r.Field("NumberOfSides", &AQFixturePoly::NumberOfSides);
  r.Field("radius", &AQFixturePoly::radius);
  r.Field("LastOffset", &AQFixturePoly::LastOffset);
  r.Field("LastRotation", &AQFixturePoly::LastRotation);
  r.Field("LastNumberOfSides", &AQFixturePoly::LastNumberOfSides);
  r.Field("LastRadius", &AQFixturePoly::LastRadius);
}

LUMEKO_REFLECT(AQFixtureChainShape) {
  r.Name("AQFixtureChainShape").Base<AQFixture>();
  r.Field("Rotation", &AQFixtureChainShape::Rotation);
  r.Field("IsLoop", &AQFixtureChainShape::IsLoop);
  r.Field("IsEdge", &AQFixtureChainShape::IsEdge);
  r.Field("LastOffset", &AQFixtureChainShape::LastOffset);
  r.Field("LastRotation", &AQFixtureChainShape::LastRotation);
}
