// The tools' scene components as scene documents name them.
#pragma once

namespace Lumeko::Framework::Tools {
// "Lumeko.Framework.Tools.AdMoveLimit" (margins, `isLimitRect`, `offset`, `size`). Once per process.
void RegisterToolsComponents();
}  // namespace Lumeko::Framework::Tools
