// Registration of the language helper scripts reach as CS.Lumeko.Modules.Localization.LocalizationHelper.
#pragma once

namespace Lumeko::Modules::Localization {
// Once per process, before scripts reach the type; later calls do nothing.
void RegisterLocalizationBindings();
}  // namespace Lumeko::Modules::Localization
