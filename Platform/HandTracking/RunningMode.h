// How the graph gives its results: as events (asynchronous), or fetched per frame without or with
// blocking.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

namespace Engine::HandTracking {

enum class RunningMode { Async = 0, NonBlockingSync = 1, Sync = 2 };
LUMEKO_REFLECTABLE(RunningMode);

}  // namespace Engine::HandTracking
