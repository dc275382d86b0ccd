/*
 * Gives the reflection registry the list of types that make up the physics module. RegisterTypes
 * is the single entry point, and RegisterSceneComponents calls it before it registers any document
 * factory. The list is wider than the set of components a document can create: it also holds
 * enums, contact and hit records, materials, shape helpers, abstract bases and a few engine types.
 * The long run of includes serves that list, since each type named in it has to be declared here.
 */
#include "GameEngine/Modules/External/Aqualoom2D/Aqualoom2DTypes.h"

#include <vector>

#include "GameEngine/Modules/External/Aqualoom2D/AQBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQBodyAccelerator.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQParticleAccelerator.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQParticleDestroyer.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQParticleSpawner.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQPrefabSpawner.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQRayCaster.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQTarget.h"
#include "GameEngine/Modules/External/Aqualoom2D/DataStructs/AQParticleType.h"
#include "GameEngine/Modules/External/Aqualoom2D/DeleteBodyOnContact.h"
#include "GameEngine/Modules/External/Aqualoom2D/MouseJointTarget.h"
#include "GameEngine/Modules/External/Aqualoom2D/ParticleDrawingScripts/FoamWeightDrawer.h"
#include "GameEngine/Modules/External/Aqualoom2D/ParticleDrawingScripts/ThreeColorFoamWeightDrawer.h"
#include "GameEngine/Modules/External/Aqualoom2D/ParticleDrawingScripts/WeightAndColorDrawer.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroup.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroupBox.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroupCircle.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroupPoly.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleSystem.h"
#include "GameEngine/Modules/External/Aqualoom2D/RaycasterPoint.h"
#include "GameEngine/Modules/External/Aqualoom2D/counter.h"
#include "GameEngine/Modules/External/Aqualoom2D/countercolor.h"
#include "Platform/Core/AnimationCurve.h"
#include "Platform/UI/TextMesh.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQContactListener.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQManager.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureBox.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureChainShape.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureCircle.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixturePoly.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointDistance.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointFriction.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointGear.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointMouse.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointPrismatic.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointPulley.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointRevolute.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointRope.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointWeld.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointWheel.h"
#include "GameEngine/Modules/External/Aqualoom2D/Shapes/AQShapeCircle.h"
#include "GameEngine/Modules/External/Aqualoom2D/Shapes/AQShapeTools.h"
#include "GameEngine/Modules/External/Aqualoom2D/Shapes/PolygonDecomposerAPI.h"
#include "Platform/Reflection/Reflect.h"

namespace Aqualoom2D {

// Can be called from several places without harm, because the work is tied to a static local and
// later calls pass straight through. The registration happens at the first call rather than at
// program load, so code that depends on the module being listed has to call this first, as
// RegisterSceneComponents does.
void RegisterTypes() {
  using Engine::Reflection::TypeOf;
  // The language runs this initialiser once, even if several threads arrive together; the others
  // wait until it is done. If it throws, the static counts as uninitialised and the next call
  // tries again. The result of AddModule is kept only to give the static a value: a false result
  // would not cause a second attempt.
  static const bool once = Engine::Reflection::Registry::AddModule("Aqualoom2D", [] {
    // The vector's element type is deduced from the entries, so each TypeOf call has to yield the
    // same type. Bases such as AQThing, AQAimer and AQSpawner are listed although no document
    // factory creates them, and so are types that appear only as values, such as AQRaycastModes,
    // the type of the ray caster's Mode. The engine's PhysicsMaterial2D, TextMesh, AnimationCurve
    // and Keyframe are listed beside the module's own types. When adding a type, include its
    // header above as well.
    return std::vector{
        TypeOf<AQBodyTypes>(), TypeOf<AQShapeTypes>(), TypeOf<AQContactFixFix>(), TypeOf<AQContactPartFix>(),
        TypeOf<AQContactPartPart>(), TypeOf<AQThing>(), TypeOf<AQManager>(), TypeOf<AQBody>(),
        TypeOf<AQContactListener>(), TypeOf<AQCorporeal>(), TypeOf<AQFixture>(), TypeOf<AQFixtureBox>(),
        TypeOf<AQFixtureCircle>(), TypeOf<AQFixturePoly>(), TypeOf<AQFixtureChainShape>(), TypeOf<AQShapeTools>(),
        TypeOf<AQShapeCircle>(), TypeOf<PolygonDecomposerAPI>(), TypeOf<AQJoint>(), TypeOf<AQJointDistance>(),
        TypeOf<AQJointFriction>(), TypeOf<AQJointGear>(), TypeOf<AQJointMouse>(), TypeOf<AQJointPrismatic>(),
        TypeOf<AQJointPulley>(), TypeOf<AQJointRevolute>(), TypeOf<AQJointRope>(), TypeOf<AQJointWeld>(),
        TypeOf<AQJointWheel>(), TypeOf<Engine::PhysicsMaterial2D>(), TypeOf<AQParticle>(),
        TypeOf<AQParticleMaterial>(), TypeOf<AQParticleGroupMaterial>(), TypeOf<AQParticleSystem>(),
        TypeOf<AQParticleGroup>(), TypeOf<AQParticleGroupBox>(), TypeOf<AQParticleGroupCircle>(),
        TypeOf<AQParticleGroupPoly>(), TypeOf<AQSystemFixPartContact>(), TypeOf<AQSystemPartPartContact>(),
        TypeOf<AQDrawParticleSystem>(), TypeOf<FoamWeightDrawer>(), TypeOf<ThreeColorFoamWeightDrawer>(),
        TypeOf<WeightAndColorDrawer>(), TypeOf<AQParticleType>(), TypeOf<AQRaycastModes>(),
        TypeOf<AQRayCastHitType>(), TypeOf<AQRayCastHit>(), TypeOf<AQAimer>(), TypeOf<AQSpawner>(),
        TypeOf<AQParticleSpawner>(), TypeOf<AQPrefabSpawner>(), TypeOf<AQBodyAccelerator>(),
        TypeOf<AQParticleAccelerator>(), TypeOf<AQParticleDestroyer>(), TypeOf<AQRayCaster>(),
        TypeOf<DeleteBodyOnContact>(), TypeOf<MouseJointTarget>(), TypeOf<counter>(), TypeOf<countercolor>(),
        TypeOf<AQTarget>(), TypeOf<RaycasterPoint>(), TypeOf<Engine::TextMesh>(), TypeOf<Engine::AnimationCurve>(),
        TypeOf<Engine::Keyframe>()};
  });
  (void)once;
}

}  // namespace Aqualoom2D
