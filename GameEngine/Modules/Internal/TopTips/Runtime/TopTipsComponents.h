// The tips' components as scene documents (the built-in templates) name them.
#pragma once

namespace Lumeko::Modules::TopTips {
// "Lumeko.Modules.TopTips.TopTipsNode", "...TopTipsText", "...TopTipsCanvas". Once per process.
void RegisterTopTipsComponents();
}  // namespace Lumeko::Modules::TopTips
