// One fixture-to-fixture contact of a step: body and fixture indices (the bodies' myIndex and the
// fixtures' index within their body), the manifold points and normal (z 0) and the touching flag.
#pragma once

#include "Platform/Core/Vector3.h"
#include "Platform/Reflection/TypeBuilder.h"

struct AQContactFixFix {
  int BodyAIndex = 0;
  int FixtureAIndex = 0;
  int BodyBIndex = 0;
  int FixtureBIndex = 0;
  Engine::Vector3 ManifoldPoint1{};
  Engine::Vector3 ManifoldPoint2{};
  Engine::Vector3 Normal{};
  bool IsTouching = false;
};
LUMEKO_REFLECTABLE(AQContactFixFix);
