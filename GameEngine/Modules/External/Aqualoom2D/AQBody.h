// A rigid body: the native body of its scene object, created by Initialise with the fixtures of the
// object, and the object's pose mirrored from it on every step.
//
// The native body always starts at angle 0; the object's start rotation lives in the fixture outlines
// (built in world orientation) and in StartRotation, which the pose copy adds back.
#pragma once

#include <functional>
#include <map>

#include "GameEngine/Modules/External/Aqualoom2D/AQThing.h"
#include "GameEngine/Modules/External/Aqualoom2D/DataStructs/AQBodyTypes.h"
#include "GameEngine/Modules/External/Aqualoom2D/DataStructs/AQContactFixFix.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Reflection/Value.h"

class AQManager;
class AQFixture;

class AQBody : public AQThing {
 public:
  using Handler = std::function<void(Engine::Reflection::Value)>;

  AQBodyTypes BodyType = AQBodyTypes::Static;
  float LinearDamping = 0.1f;
  float AngularDamping = 0.1f;
  bool AllowSleep = true;
  bool FixedRotation = false;
  bool IsBullet = false;
  float GravityScale = 1.0f;
  bool SpawnOnPlay = true;
  bool Initialised = false;
  Engine::Handle<AQManager> aqman;
  float StartRotation = 0;
  Engine::Vector3 StartRotationInWorld{};
  float diff = 0;
  std::map<int, Engine::Handle<AQFixture>> myFixtures;
  int fixturesIndex = 0;
  Handler listener;

  int myIndex() const { return myIndex_; }
  void SetMyIndex(int index) { myIndex_ = index; }

  void Initialise(AQManager& manager);
  void Delete() override;
  void DeleteBody();
  int AddFixture(AQFixture& fixture);
  void RemoveFixture(int index);
  void ApplyForceToCentreOfBody(Engine::Vector2 force);
  void ApplyAngularImpulseToBody(float impulse, bool awake);
  void ApplyForceToBody(Engine::Vector2 force, Engine::Vector2 position, bool wake);
  void SetBodyTransform(Engine::Vector3 position, Engine::Vector3 rotation);
  // {n, index of each body in contact}.
  std::vector<int> GetContacts() const;
  void RegisterHandler(Handler callback) { listener = std::move(callback); }
  void UnRegisterHandler(const Handler&) { listener = nullptr; }
  // Calls the handler, if any, with a boxed copy of the record; a handler that fails is logged.
  void InvokeHandle(const AQContactFixFix& infor);
  float GetDiff() const { return diff; }
  bool shouldUpdate() const;
  void AQmanUpdate(float x, float y, float angle);

 protected:
  void FixedUpdate() override;

 private:
  int myIndex_ = 0;
};
LUMEKO_REFLECTABLE(AQBody);
