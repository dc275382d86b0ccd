/*
 * Runs one physics world from scene start to scene end. Awake builds it in dependency order: the
 * native world, then bodies, then joints, then particle systems. FixedUpdate advances the world,
 * lets the contact listener work, and ends in UpdateBody, which fetches poses for the listed
 * bodies in one native call and hands them out. allBodies is the table these steps share; AddBody
 * and RemoveBody maintain it, and worldPtr being 0 means there is nothing to step or end.
 */
#include "GameEngine/Modules/External/Aqualoom2D/AQManager.h"

#include <cmath>
#include <string>

#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIWorld.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJoint.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointGear.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleSystem.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Reflect.h"

void AQManager::Awake() {
  if (!Engine::Application::isEditor() && !Engine::Debug::isDebugBuild()) DebugMessages = false;
  // The search can find this manager too, so the limit is one, not zero. Returning here leaves
  // worldPtr at 0, which also gives OnDestroy nothing to end.
  if (Engine::Object::FindObjectsOfType<AQManager>().size() > 1) {
    Engine::Debug::LogError("There is more than one LiquidFunManager in your scene. There can be only one!");
    stopped_ = true;
    return;
  }
  // Created even when UseContactListener is off, so ContactListener() has an object to return;
  // only the link to the world depends on the flag.
  contactListener_ = std::make_shared<AQContactListener>(11, 6, 3);
  worldPtr = AQAPIWorld::CreateWorld(Gravity.x, Gravity.y);
  if (DebugMessages) Engine::Debug::Log("World Created at: 0x" + std::to_string(worldPtr));
  if (UseContactListener) contactListener_->Initialise(worldPtr);

  std::vector<AQBody*> found = Engine::Object::FindObjectsOfType<AQBody>();
  for (AQBody* b : found)
    if (b->SpawnOnPlay) b->Initialise(*this);
  if (DebugMessages) Engine::Debug::Log(std::to_string(found.size()) + " Bodies created");

  // Gear joints last: they couple two joints that must exist first.
  std::vector<AQJoint*> joints = Engine::Object::FindObjectsOfType<AQJoint>();
  // typeid compares the exact dynamic type, so a class derived from AQJointGear would be started
  // in this first pass.
  for (AQJoint* j : joints)
    if (typeid(*j) != typeid(AQJointGear)) j->Initialise(*this);
  for (AQJoint* j : joints)
    if (typeid(*j) == typeid(AQJointGear)) j->Initialise(*this);

  InitialiseParticleSystems();
}

void AQManager::FixedUpdate() {
  if (stopped_ || !worldPtr) return;
  // Simulated time advances by TimeStep, not by the engine's own step length: with the default
  // 0.016666668, sixty calls make about one second.
  AQAPIWorld::StepWithParticleIterations(worldPtr, TimeStep, VelocityIterations, m_positionIterations,
                                         m_particleIterations);
  // Contacts go first, so a body taken out of allBodies during this call is no longer in the list
  // that UpdateBody builds.
  if (UseContactListener && contactListener_) contactListener_->Update();
  UpdateBody();
}

void AQManager::OnDestroy() {
  if (worldPtr) AQAPIWorld::End(worldPtr);
}

// The returned index is the key for RemoveBody and BodyAt. With bodiesIndex at 4, the body is
// stored under 4, 4 is returned and the next body gets 5.
int AQManager::AddBody(AQBody& body) {
  allBodies[bodiesIndex] = &body;
  return bodiesIndex++;
}

// Erasing an index that is not in the map does nothing.
void AQManager::RemoveBody(int index) { allBodies.erase(index); }

AQBody* AQManager::BodyAt(int index) const {
  auto it = allBodies.find(index);
  return it == allBodies.end() ? nullptr : it->second.Get();
}

void AQManager::UpdateBody() {
  bodies.clear();
  for (auto& [index, handle] : allBodies) {
    bod = handle.Get();
    if (bod && bod->shouldUpdate()) bodies.push_back(bod);
  }
  bod = nullptr;
  // Without this return the native call would be made with an empty handle list.
  if (bodies.empty()) return;
  std::vector<LfHandle> handles;
  handles.reserve(bodies.size());
  for (AQBody* b : bodies) handles.push_back(b->ThingPtr);
  const float* info = AQAPIBody::GetAllBodyInfo(handles);
  // Copied out before the first AQmanUpdate, so nothing done there can change the numbers still to
  // be read. Each body has three floats, in the order of handles: body 2 reads poses[6], poses[7]
  // and poses[8].
  std::vector<float> poses(info, info + 3 * handles.size());
  for (std::size_t i = 0; i < bodies.size(); ++i) bodies[i]->AQmanUpdate(poses[3 * i], poses[3 * i + 1], poses[3 * i + 2]);
}

void AQManager::InitialiseParticleSystems() {
  ParticleSystems.clear();
  std::vector<AQParticleSystem*> systems = Engine::Object::FindObjectsOfType<AQParticleSystem>();
  if (systems.empty()) return;
  // All systems are listed before the first one is initialised, so SystemAt already answers for
  // each index during Initialise.
  for (AQParticleSystem* s : systems) ParticleSystems.emplace_back(s);
  for (std::size_t i = 0; i < systems.size(); ++i) systems[i]->Initialise(worldPtr, DebugMessages, static_cast<int>(i));
  if (OverrideParticleIterations) {
    m_particleIterations = ParticleIterationsOverride;
    return;
  }
  // Length of the gravity vector: the default (0, -9.81) gives 9.81. Only the first system's
  // radius enters the recommendation below.
  float g = std::sqrt(Gravity.x * Gravity.x + Gravity.y * Gravity.y);
  m_particleIterations = AQAPIWorld::GetParticleIterations(g, systems[0]->ParticleRadius, TimeStep);
  if (DebugMessages)
    Engine::Debug::Log("Recommended number of particle iterations is " + std::to_string(m_particleIterations));
}

AQParticleSystem* AQManager::SystemAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= ParticleSystems.size()) return nullptr;
  return ParticleSystems[static_cast<std::size_t>(index)].Get();
}

// FillComponent matches JSON keys against these names, so renaming one makes documents that use
// the old name lose that value with a warning.
LUMEKO_REFLECT(AQManager) {
  r.Name("AQManager").Base<Engine::ScriptBehaviour>();
  r.Field("Gravity", &AQManager::Gravity);
  r.Field("TimeStep", &AQManager::TimeStep);
  r.Field("VelocityIterations", &AQManager::VelocityIterations);
  r.Field("m_positionIterations", &AQManager::m_positionIterations);
  r.Field("DebugMessages", &AQManager::DebugMessages);
  r.Field("OverrideParticleIterations", &AQManager::OverrideParticleIterations);
  r.Field("ParticleIterationsOverride", &AQManager::ParticleIterationsOverride);
  r.Field("UseContactListener", &AQManager::UseContactListener);
  r.Field("m_particleIterations", &AQManager::m_particleIterations);
  r.Property("ParticleSystems", [](const AQManager& m) {
    std::vector<AQParticleSystem*> out;
    for (auto& h : m.ParticleSystems) out.push_back(h.Get());
    return out;
  });
  r.Field("worldPtr", &AQManager::worldPtr);
  r.Property("allBodies", [](const AQManager& m) {
    std::map<int, AQBody*> out;
    for (auto& [i, h] : m.allBodies) out[i] = h.Get();
    return out;
  });
  r.Field("bodiesIndex", &AQManager::bodiesIndex);
  r.Method("GetPtr", &AQManager::GetPtr);
  // A null body gives -1, which cannot be mistaken for a real index because counting starts at 0.
  r.Method("AddBody", [](AQManager& m, AQBody* b) { return b ? m.AddBody(*b) : -1; });
  r.Method("RemoveBody", &AQManager::RemoveBody);
  r.Method("UpdateBody", &AQManager::UpdateBody);
  r.Property("ContactListener", &AQManager::ContactListener, &AQManager::SetContactListener);
}
