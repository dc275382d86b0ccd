/*
 * Builds a sub-app from its folder on disk or in the archive: it finds the folder, reads the entry
 * list and adds the version if there is one. A missing folder or an unreadable entry list is
 * logged and gives null, so callers of Load must check the result. Only the description is read
 * here; catalogs and scripts are left to the preloader.
 */
#include "GameEngine/Framework/Scripts/Launch/Bundle/BundleSubAppLoader.h"

#include <stdexcept>

#include "GameEngine/Framework/Packages/App/SubAppSystem/BuildInModulesCtrl.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"

namespace Lumeko::Framework::Launch {

using SubAppSys::SubAppManageUtil;

namespace {
std::shared_ptr<Log::ILog> Logger() { return Log::LogManager::GetTypeLogger("Lumeko.Framework.Launch.BundleSubAppLoader"); }
}  // namespace

std::shared_ptr<::Lumeko::App::SubApp> BundleSubAppLoader::Load(const std::string& id, ::Lumeko::App::SubAppLaunchMode mode) {
  std::string folder;
  bool archive = false;
  // Built-in modules are looked up first and are the only ones that can set the archive flag.
  // Every later file access must pass that flag on, because it tells the helpers where the folder
  // lives.
  if (auto m = ::Lumeko::App::BuildInModulesCtrl::GetBuildInModule(id)) {
    folder = m->ResourceRoot();
    archive = m->UseStreamingAssetsPath;
  } else if (auto manager = ::Lumeko::App::SubAppSystem::Manager()) {
    // The manager returns an optional root; an empty one means it knows no folder for this id.
    auto root = manager->GetSubAppResourceRoot(id);
    if (!root) {
      Logger()->Error("无法找到子包目录: \"" + id + "\"");
      return nullptr;
    }
    folder = *root;
  } else {
    Logger()->Error("无法找到子包目录: \"" + id + "\"");
    return nullptr;
  }
  Logger()->Info("当前子包资源目录：" + folder);
  const std::string entriesFile = SubAppManageUtil::Combine(folder, SubAppManageUtil::FILE_NAME_ENTRIES);
  if (!SubAppManageUtil::FileExists(entriesFile, archive)) {
    Logger()->Error("在子包目录下无法找到entries.json");
    return nullptr;
  }
  auto json = LKJson::DeserializeSafeMode(SubAppManageUtil::ReadAllText(entriesFile, archive));
  const LKJsonList* list = json ? json->AsList() : nullptr;
  // Covers both text that does not parse and JSON whose top level is not a list.
  if (!list) {
    Logger()->Error("无法读取子包目录下的entries.json");
    return nullptr;
  }
  ::Lumeko::App::SubAppLaunchArgs args;
  args.ResourceRoot = folder;
  // Creates the list before filling it, so an empty entries file gives a present but empty list
  // and not an unset one.
  args.Entries.emplace();
  // An element that FromJson cannot turn into an entry is dropped without failing the load, so the
  // result can hold fewer entries than the file.
  for (const LKJsonObject& e : *list)
    if (auto entry = ::Lumeko::App::SubAppEntryData::FromJson(e)) args.Entries->push_back(std::move(*entry));
  ::Lumeko::App::SubAppVersionInfo version;
  const std::string versionFile = SubAppManageUtil::Combine(folder, SubAppManageUtil::FILE_NAME_VERSION);
  // The version file is optional: without it the sub-app keeps a default-constructed version.
  if (SubAppManageUtil::FileExists(versionFile, archive)) {
    auto v = LKJson::Deserialize(SubAppManageUtil::ReadAllText(versionFile, archive));
    version = ::Lumeko::App::SubAppVersionInfo::FromJson(v.get());
  }
  return std::make_shared<::Lumeko::App::SubApp>(id, mode, std::move(args), std::move(version));
}

Engine::Async::Task<std::shared_ptr<::Lumeko::App::SubApp>> BundleSubAppLoader::LoadAsync(const std::string&, ::Lumeko::App::SubAppLaunchMode) {
  return Engine::Async::Task<std::shared_ptr<::Lumeko::App::SubApp>>::FromException(
      std::make_exception_ptr(std::logic_error("The method or operation is not implemented.")));
}

}  // namespace Lumeko::Framework::Launch
