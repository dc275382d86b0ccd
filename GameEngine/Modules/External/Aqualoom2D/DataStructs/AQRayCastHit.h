// One ray hit: a fixture (parent: its body's index) or a particle (parent: its system's index).
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/DataStructs/AQRayCastHitType.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Reflection/TypeBuilder.h"

struct AQRayCastHit {
  AQRayCastHitType WhatDidIHit = AQRayCastHitType::AQFixture;
  int ParentIndex = 0;
  Engine::Vector3 Position{};
  Engine::Vector3 Normal{};
  int Index = 0;
  float Fraction = 0;
};
LUMEKO_REFLECTABLE(AQRayCastHit);
