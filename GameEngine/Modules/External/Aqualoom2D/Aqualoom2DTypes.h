// The physics components' entry for lookups by name: lists every type of the module in the type
// registry (scripts reach them under CS by their bare names).
#pragma once

namespace Aqualoom2D {
void RegisterTypes();
}
