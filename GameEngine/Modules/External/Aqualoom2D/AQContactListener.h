// The per-step reader of the world's contact recorder: decodes its buffer into the three contact
// arrays and hands every fixture-to-fixture contact to the two bodies' handlers.
//
// Invariants:
//  - The arrays are null before the first read and replaced by new arrays at every read, so an array a
//    reader kept still holds its step's contacts.
//  - Handlers run while the fixture array fills: during record k's handlers the later records are
//    still default, and the other two arrays still hold the previous step's contacts.
//  - Each body is looked up just before its handler runs, so one the other body's handler deleted is
//    skipped.
#pragma once

#include <memory>
#include <vector>

#include "GameEngine/Modules/External/Aqualoom2D/DataStructs/AQContactFixFix.h"
#include "GameEngine/Modules/External/Aqualoom2D/DataStructs/AQContactPartFix.h"
#include "GameEngine/Modules/External/Aqualoom2D/DataStructs/AQContactPartPart.h"
#include "Platform/Core/Handle.h"
#include "Platform/NativePhysics/LiquidFunApi.h"
#include "Platform/Reflection/TypeBuilder.h"

class AQManager;

class AQContactListener {
 public:
  AQContactListener(int fixFixValues, int partFixValues, int partPartValues)
      : ff(fixFixValues), pf(partFixValues), pp(partPartValues) {}

  LfHandle ContactListenerPtr = 0;
  Engine::Handle<AQManager> aqmanager;
  std::shared_ptr<std::vector<AQContactFixFix>> FixtureFixtureContacts;
  std::shared_ptr<std::vector<AQContactPartFix>> ParticleFixtureContacts;
  std::shared_ptr<std::vector<AQContactPartPart>> ParticleParticleContacts;
  int ff = 11;
  int pf = 6;
  int pp = 3;

  // Installs the native recorder on the world; the scene's first active manager resolves body indices.
  void Initialise(LfHandle world);
  void Update();
  LfHandle GetPtr() const { return ContactListenerPtr; }
  static bool floattoBool(float value) { return value == 1.0f; }

  // The decoding of one recorder buffer (as UpdateContactListener returns it), handlers included.
  void Decode(const float* buffer);
};
LUMEKO_REFLECTABLE(AQContactListener);
