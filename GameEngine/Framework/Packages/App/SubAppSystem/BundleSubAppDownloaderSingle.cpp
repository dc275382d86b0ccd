#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderSingle.h"

#include "GameEngine/Framework/Packages/App/Info/AppUtil.h"

namespace Lumeko::App {

Engine::Async::Task<bool> BundleSubAppDownloaderSingle::DownFileAsync(std::string, std::string, KeyResourceModel entry) {
  auto self = shared_from_this();
  std::function<bool()> cancelled = [this] { return IsCancel(); };
  // Lost, or Wi-Fi at the batch start and mobile data now.
  std::function<bool()> changed = [this] {
    return !AppUtil::IsNetEnabled() || (LastIntertStatus == 2 && GetIntertStatus() == 1);
  };
  auto step = EngineDownFile(std::move(entry), TimeStep, cancelled, changed);
  co_return co_await step;
}

}  // namespace Lumeko::App
