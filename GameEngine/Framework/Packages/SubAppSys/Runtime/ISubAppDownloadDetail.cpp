/*
 * Registers the download interface for access by name: its id, progress and done flag can be read,
 * and it can be stopped or disposed, each through a call on the live object.
 */
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/ISubAppDownloadDetail.h"

namespace Lumeko::SubAppSys {

LUMEKO_REFLECT(ISubAppDownloadDetail) {
  using D = ISubAppDownloadDetail;
  r.Name("Lumeko.SubAppSys.ISubAppDownloadDetail").Kind(Engine::Reflection::TypeKind::Interface);
  r.Property("SubAppId", [](const D& d) { return d.SubAppId(); });
  r.Property("Progress", [](const D& d) { return d.Progress(); });
  r.Property("IsDone", [](const D& d) { return d.IsDone(); });
  r.Method("Stop", [](D& d) { d.Stop(); });
  r.Method("Dispose", [](D& d) { d.Dispose(); });
}

}  // namespace Lumeko::SubAppSys
