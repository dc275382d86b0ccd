// The touch kit's scene components as scene documents name them.
#pragma once

namespace Lumeko::Modules::Touch {
// "Lumeko.Modules.Touch.LumekoInputModule" (`maxFinger`), "Lumeko.Modules.Touch.TouchEvent" (the three
// flags), "Lumeko.Modules.Touch.TouchMerge". Once per process.
void RegisterTouchComponents();
}  // namespace Lumeko::Modules::Touch
