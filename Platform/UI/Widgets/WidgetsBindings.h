// Registration of the UI widgets scripts reach under CS.Engine.UI and their events.
#pragma once

#include "Platform/Lua/ValueTypes.h"
#include "Platform/UI/Widgets/Selectable.h"

LUMEKO_LUA_VALUE_TYPE(Engine::UI::ColorBlock);

namespace Engine::UI {
// Once per process (registers the UI and text bindings first).
void RegisterWidgetsBindings();
}  // namespace Engine::UI
