#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderSingle.h"

#include "GameEngine/Framework/Packages/App/Info/AppUtil.h"

namespace Lumeko::App {

Engine::Async::Task<bool> BundleSubAppDownloaderSingle::DownFileAsync(std::string, std::string, KeyResourceModel entry) {
  auto self = shared_from_this();
  co_return co_await EngineDownFile(
      std::move(entry), TimeStep, [this] { return IsCancel(); },
      [this] { return !AppUtil::IsNetEnabled() || (LastIntertStatus == 2 && GetIntertStatus() == 1); });
}

}  // namespace Lumeko::App
