// Hand tracking's entry for lookups by name: lists the module's types (and the graph's records) in
// the type registry.
#pragma once

namespace Lumeko::Modules::HandTracking {
void RegisterTypes();
}
