#pragma once

namespace Lumeko::App {

// Single: replaces the other single sub-apps when switched to. Multiple: may stay loaded beside others.
enum class SubAppLaunchMode { Single = 0, Multiple = 1 };

// The state of a SubApp; a started sub-app stays Starting while it runs.
enum class StateValue { Loaded = 0, Starting = 1, Running = 2, Unloaded = 3 };

}  // namespace Lumeko::App
