// A 2D rigid body as a data component: what joints name as their connected body. Nothing is simulated.
#pragma once

#include "Platform/Core/Component.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Engine {

class Rigidbody2D : public Component {};
LUMEKO_REFLECTABLE(Rigidbody2D);

}  // namespace Engine
