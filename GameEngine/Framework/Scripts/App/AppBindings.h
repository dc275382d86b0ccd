// Registration of the app's scene-transition events (Lumeko.Framework.App.SceneManager).
#pragma once

namespace Lumeko::Framework::App {
// Once per process; later calls do nothing.
void RegisterAppBindings();
}  // namespace Lumeko::Framework::App
