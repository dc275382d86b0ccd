// Registration of the WebDAV and FTP client for scripts.
#pragma once

namespace Lumeko::Modules::WebDav {
// Once per process.
void RegisterWebDavBindings();
}  // namespace Lumeko::Modules::WebDav
