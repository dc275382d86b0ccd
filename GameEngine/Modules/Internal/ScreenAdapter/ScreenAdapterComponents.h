// The screen adapters as scene documents name them.
#pragma once

namespace Lumeko::Modules::ScreenAdapter {
// "Lumeko.Modules.ScreenAdapter.CameraScreenAdapter" (`devScreen`, `pivot`, `anchor`, `defaultSize`),
// "...CanvasScreenAdapter" (`ScreenAdapterType`), "...SafeAreaContainer" (`fitMode`, `_testMode`).
// Once per process.
void RegisterScreenAdapterComponents();
}  // namespace Lumeko::Modules::ScreenAdapter
