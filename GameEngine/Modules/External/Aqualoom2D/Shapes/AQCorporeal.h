// Base of the components that own an outline (fixtures and particle groups): the outline in the object's
// local frame, the copy last sent to the native module, the extra native objects made for it, and the
// polygon path that turns an outline into one convex shape plus extra ones.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "GameEngine/Modules/External/Aqualoom2D/AQThing.h"
#include "Platform/Core/Vector3.h"

class AQCorporeal : public AQThing {
 public:
  using Points = std::vector<Engine::Vector3>;

  bool Drawing = false;
  bool drawingfirstpoint = false;
  bool DontDrawLoop = false;
  float ClosestDist = 0;
  bool EditMe = true;
  Points pointsList;
  Points PointsCopy;
  std::optional<std::vector<LfHandle>> SubPtrs;

  virtual Points& GetPoints() { return pointsList; }
  // Both act only on the polygon fixture, the polygon particle group and the chain fixture.
  virtual void DefinePoints(const Points& points);
  virtual void RefreshPoints(Points points);
  // `pos` is a world-space offset from the object; the point stored is in the object's frame.
  virtual void EditPoint(int index, Engine::Vector3 pos);
  virtual void EmptyPoints() { pointsList.clear(); }
  virtual void RemovePoint(int index);
  virtual void AddPoint(Engine::Vector3 pos);
  virtual void InsertPoint(int index, Engine::Vector3 pos);
  virtual void InitialiseWithShape(LfHandle shape) = 0;
  virtual void LogComplex() {}

  // The polygon path: a regular outline when there is none, the transform, the complex-outline
  // fallback, anticlockwise order, then one convex shape (returned) and extra ones through
  // InitialiseWithShape.
  LfHandle GetPolyShape(int NumberOfSides, float radius, Engine::Vector3 position);

 protected:
  virtual bool TakesDefinedPoints() const { return false; }

 private:
  Engine::Vector3 LocalOf(Engine::Vector3 pos) const;
  bool InRange(int index, bool allowEnd) const;
};
LUMEKO_REFLECTABLE(AQCorporeal);
