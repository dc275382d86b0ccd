// Registration of the UI event trigger, its pass modes and its shortcuts for scripts.
#pragma once

namespace Lumeko::Framework::Events {
// Once per process, before scripts reach the types; later calls do nothing.
void RegisterEventsBindings();
}  // namespace Lumeko::Framework::Events
