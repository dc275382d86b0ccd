// Registration of the scene-object types scripts reach under CS.Engine (objects, components,
// transforms, time, screen, log, application, routine waits).
#pragma once

namespace Engine {
// Once per process, before scripts reach the types; later calls do nothing.
void RegisterCoreBindings();
}  // namespace Engine
