// Base of the fixture components: one native fixture on the object's body with the component's
// density, friction, restitution, sensor flag and collision filter, plus extra native fixtures (SubPtrs)
// where one cannot hold the outline. All of them report the component's index in contacts.
#pragma once

#include <cstdint>
#include <memory>

#include "GameEngine/Modules/External/Aqualoom2D/DataStructs/AQShapeTypes.h"
#include "GameEngine/Modules/External/Aqualoom2D/Shapes/AQCorporeal.h"
#include "Platform/Assets/PhysicsMaterial2D.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/Vector2.h"

class AQBody;

class AQFixture : public AQCorporeal {
 public:
  float Density = 1;
  bool IsSensor = false;
  Engine::Vector2 Offset{0, 0};
  std::shared_ptr<Engine::PhysicsMaterial2D> PhysMaterial;
  int CollisionGroupIndex = 0;
  float actualRestitution = 0;
  float actualFriction = 0;
  float defaultRestitution = 0.2f;
  float defaultFriction = 0.1f;
  AQShapeTypes Shapetype = AQShapeTypes::Box;
  int myIndex = 0;
  Engine::Handle<AQBody> body;
  std::uint16_t categoryBits = 1;
  std::uint16_t maskBits = 0xFFFF;

  void Delete() override;
  void DeleteBody();
  // One more native fixture with the same settings and index, kept in SubPtrs. A fixture without a
  // body adds none.
  void InitialiseWithShape(LfHandle shape) override;
  void LogComplex() override;
  virtual LfHandle GetShape() = 0;
  virtual void Initialise(AQBody& bod);
  void SetFixtureFilterData(std::int16_t groupIndex, std::uint16_t category, std::uint16_t mask);
  void GetPhysProps();

 private:
  LfHandle Attach(LfHandle shape);
};
LUMEKO_REFLECTABLE(AQFixture);
