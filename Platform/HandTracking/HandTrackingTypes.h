// The hand-tracking records' entry for lookups by name ("Engine.HandTracking.*"); idempotent.
#pragma once

namespace Engine::HandTracking {
void RegisterTypes();
}
