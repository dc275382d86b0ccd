#include "GameEngine/Framework/Scripts/Launch/LowerLayerView.h"

#include "GameEngine/Framework/Packages/App/SubAppSystem/BuildInModulesCtrl.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/BuildInModulesCtrl.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/SubAppSystem.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"

namespace Lumeko::Framework::Launch {

namespace {
class ManagerView : public SubAppSys::ISubAppManager {
 public:
  std::string GetSubAppResourceRoot(const std::string& subAppId) override {
    // An id that is not one folder name has no root; a folder below /dev/null never exists, so the
    // script loaders find nothing there.
    return ::Lumeko::App::SubAppSystem::GetSubAppResourceRoot(subAppId).value_or("/dev/null");
  }
};
}  // namespace

void LowerLayerView::Publish() {
  SubAppSys::BuildInModulesCtrl::Clear();
  for (const auto& m : ::Lumeko::App::BuildInModulesCtrl::Modules())
    SubAppSys::BuildInModulesCtrl::AddBuildInModule(
        std::make_shared<SubAppSys::BuildInModule>(m->SubappID, m->UseStreamingAssetsPath, m->ResourceRoot()));
  SubAppSys::SubAppSystem::SetManager(::Lumeko::App::SubAppSystem::Manager() ? std::make_shared<ManagerView>() : nullptr);
}

}  // namespace Lumeko::Framework::Launch
