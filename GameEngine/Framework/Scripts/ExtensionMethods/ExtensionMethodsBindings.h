// Registration of the extension operations as methods of the types they extend, and member access by name.
#pragma once

namespace Lumeko::Framework::ExtensionMethods {
// Once per process, before scripts reach the types; later calls do nothing.
void RegisterExtensionMethodsBindings();
}  // namespace Lumeko::Framework::ExtensionMethods
