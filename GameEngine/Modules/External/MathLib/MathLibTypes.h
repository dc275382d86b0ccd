// The polygon predicates' entry for lookups by name: lists the module's types in the type registry.
#pragma once

namespace Lumeko::Modules::External::MathLib {
void RegisterTypes();
}
