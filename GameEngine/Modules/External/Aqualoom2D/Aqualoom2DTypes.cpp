#include "GameEngine/Modules/External/Aqualoom2D/Aqualoom2DTypes.h"

#include <vector>

#include "GameEngine/Modules/External/Aqualoom2D/AQBody.h"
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

void RegisterTypes() {
  using Engine::Reflection::TypeOf;
  static const bool once = Engine::Reflection::Registry::AddModule("Aqualoom2D", [] {
    return std::vector{
        TypeOf<AQBodyTypes>(), TypeOf<AQShapeTypes>(), TypeOf<AQContactFixFix>(), TypeOf<AQContactPartFix>(),
        TypeOf<AQContactPartPart>(), TypeOf<AQThing>(), TypeOf<AQManager>(), TypeOf<AQBody>(),
        TypeOf<AQContactListener>(), TypeOf<AQCorporeal>(), TypeOf<AQFixture>(), TypeOf<AQFixtureBox>(),
        TypeOf<AQFixtureCircle>(), TypeOf<AQFixturePoly>(), TypeOf<AQFixtureChainShape>(), TypeOf<AQShapeTools>(),
        TypeOf<AQShapeCircle>(), TypeOf<PolygonDecomposerAPI>(), TypeOf<AQJoint>(), TypeOf<AQJointDistance>(),
        TypeOf<AQJointFriction>(), TypeOf<AQJointGear>(), TypeOf<AQJointMouse>(), TypeOf<AQJointPrismatic>(),
        TypeOf<AQJointPulley>(), TypeOf<AQJointRevolute>(), TypeOf<AQJointRope>(), TypeOf<AQJointWeld>(),
        TypeOf<AQJointWheel>(), TypeOf<Engine::PhysicsMaterial2D>()};
  });
  (void)once;
}

}  // namespace Aqualoom2D
