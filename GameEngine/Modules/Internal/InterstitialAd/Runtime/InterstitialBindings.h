// Registration of SceneInfo, the script entry of interstitial scene changes.
#pragma once

namespace Lumeko::Modules::Interstitial {
// Once per process; later calls do nothing.
void RegisterInterstitialBindings();
}  // namespace Lumeko::Modules::Interstitial
