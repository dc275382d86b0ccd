// Registration of the download manager's script-visible types: SubAppDownloadManager, DownLoadState
// and SubAppDownloadTips, and the records they hand out by general access.
#pragma once

namespace Lumeko::Modules::SubAppSys {
// Once per process; later calls do nothing.
void RegisterSubAppDownloadBindings();
}  // namespace Lumeko::Modules::SubAppSys
