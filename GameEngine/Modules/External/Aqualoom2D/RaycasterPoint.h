// An editor marker for a ray caster's end point; no behaviour at run time.
#pragma once

#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Reflection/TypeBuilder.h"

class RaycasterPoint final : public Engine::ScriptBehaviour {};
LUMEKO_REFLECTABLE(RaycasterPoint);
