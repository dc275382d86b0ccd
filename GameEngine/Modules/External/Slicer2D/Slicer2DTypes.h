// The slicing geometry's entry for lookups by name: lists the module's types in the type registry.
#pragma once

namespace Lumeko::Modules::External::Slice2D {
void RegisterTypes();
}
