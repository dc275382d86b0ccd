// Module registration of the engine value types (vectors, rotations, colours, rectangles, boxes).
#pragma once

namespace Engine {

// Adds "Engine.Core" to the registry's modules, so the value types are found by name; idempotent.
void RegisterValueTypes();

}  // namespace Engine
