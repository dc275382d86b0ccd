// Registration of the base types for scripts: the root object type, the garbage collector, a list of
// ints, a list of texts and a dictionary from text to scene object.
#pragma once

namespace Engine::BaseTypes {
// Once per process (registers the core bindings first).
void RegisterBaseTypesBindings();
}  // namespace Engine::BaseTypes
