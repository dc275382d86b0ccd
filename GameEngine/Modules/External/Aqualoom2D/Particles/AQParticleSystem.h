// One native particle system, mirrored: every fixed step its particles are read into pooled records
// (Particles) and handed to its drawers; it also answers shape, contact and detail queries.
//
// Invariants:
//  - Particles holds this step's records until the next UpdateData, which first gives the previous
//    step's records back to the pool; records handed out by GetSelectedPartDetails are the caller's.
//  - Only the sections switched on are read; a section not read keeps a reused record's old values.
#pragma once

#include <memory>
#include <vector>

#include "GameEngine/Modules/External/Aqualoom2D/DataStructs/AQSystemFixPartContact.h"
#include "GameEngine/Modules/External/Aqualoom2D/DataStructs/AQSystemPartPartContact.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticle.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/ObjectPool.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Transform.h"
#include "Platform/NativePhysics/LiquidFunApi.h"
#include "Platform/Reflection/TypeBuilder.h"

class AQDrawParticleSystem;

class AQParticleSystem : public Engine::ScriptBehaviour {
 public:
  using Record = std::shared_ptr<AQParticle>;

  int Index = 0;
  float ParticleRadius = 0.1f;
  float Damping = 0.6f;
  float GravityScale = 1;
  bool DestroyByAgeAllowed = true;
  std::vector<Engine::Handle<AQDrawParticleSystem>> Drawers;
  int ParticleAmountLimit = 0;
  bool GetPositions = true;
  bool GetColors = true;
  bool GetLifeTimes = false;
  bool GetWeights = false;
  bool GetVelocities = false;
  bool GetUserData = false;
  float SurfaceTensionNormalStrenght = 0.2f;
  float SurfaceTensionPressureStrenght = 0.2f;
  float ViscousStrenght = 1;
  std::vector<Record> Particles;
  ObjectPool<AQParticle> AQParticlePool;
  LfHandle PartSysPtr = 0;

  void Initialise(LfHandle world, bool debug, int index);
  LfHandle GetPtr() const { return PartSysPtr; }
  void UpdateData();
  // {n, index...}: the particles inside `shape` placed at the transform's world position and rotation.
  std::vector<int> GetParticlesInShape(LfHandle shape, const Engine::Transform& transform) const;
  std::vector<AQSystemFixPartContact> GetBodyContacts() const;
  std::vector<AQSystemPartPartContact> GetParticleContacts() const;
  // As many slots as indices[0]; the particles the module returns fill the first ones.
  std::vector<Record> GetSelectedPartDetails(const std::vector<int>& indices, bool position, bool color, bool age,
                                             bool weight, bool velocity, bool userdata);

 protected:
  void FixedUpdate() override;

 private:
  // Decodes a details buffer (n, then the sections asked for) into `out`, records from the pool.
  void Decode(const float* buffer, const bool sections[6], std::vector<Record>& out, std::size_t slots);
};
LUMEKO_REFLECTABLE(AQParticleSystem);
