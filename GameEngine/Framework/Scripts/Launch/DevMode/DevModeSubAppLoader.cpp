/*
 * Builds the development module in memory from a plain entries file and sends each other id to the
 * release loader. Both entry points make the same choice by id, and the asynchronous one reuses
 * Load for the development module.
 */
#include "GameEngine/Framework/Scripts/Launch/DevMode/DevModeSubAppLoader.h"

#include <stdexcept>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "GameEngine/Framework/Scripts/Launch/SpecialProjectCodes.h"

namespace Lumeko::Framework::Launch {

std::shared_ptr<::Lumeko::App::SubApp> DevModeSubAppLoader::Load(const std::string& id, ::Lumeko::App::SubAppLaunchMode mode) {
  if (id != SpecialProjectCodes::DevMode) return bundle_.Load(id, mode);
  ::Lumeko::App::SubAppLaunchArgs args;
  args.NoSceneSwitching = noSceneSwitching;
  args.Entries.emplace();
  // A missing file, unreadable JSON or a top level that is no list leaves an empty but present
  // entry list; an element that FromJson rejects is skipped.
  if (SubAppSys::SubAppManageUtil::FileExists(DevEntriesPath, false)) {
    auto json = LKJson::DeserializeSafeMode(SubAppSys::SubAppManageUtil::ReadAllText(DevEntriesPath, false));
    if (const LKJsonList* list = json ? json->AsList() : nullptr)
      for (const LKJsonObject& e : *list)
        if (auto entry = ::Lumeko::App::SubAppEntryData::FromJson(e)) args.Entries->push_back(std::move(*entry));
  }
  return std::make_shared<::Lumeko::App::SubApp>(id, mode, std::move(args), ::Lumeko::App::SubAppVersionInfo());
}

Engine::Async::Task<std::shared_ptr<::Lumeko::App::SubApp>> DevModeSubAppLoader::LoadAsync(const std::string& id,
                                                                                ::Lumeko::App::SubAppLaunchMode mode) {
  // Load runs to its end before the task exists, so the caller gets a finished one.
  if (id == SpecialProjectCodes::DevMode) return Engine::Async::Task<std::shared_ptr<::Lumeko::App::SubApp>>::FromResult(Load(id, mode));
  return bundle_.LoadAsync(id, mode);
}

}  // namespace Lumeko::Framework::Launch
