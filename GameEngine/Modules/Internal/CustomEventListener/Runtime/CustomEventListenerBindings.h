// Registration of the event bus scripts reach as CS.Lumeko.Modules.EventListener.CustomEventListener.
#pragma once

namespace Lumeko::Modules::EventListener {
// Once per process, before scripts reach the type; later calls do nothing.
void RegisterCustomEventListenerBindings();
}  // namespace Lumeko::Modules::EventListener
