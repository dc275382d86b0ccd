// The staged modules that scripts registered, and the launch pass over every staged folder on disk.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/App/SubAppSystem/CacheModule.h"
#include "Platform/Async/Task.h"

namespace Lumeko::App {

class CacheModulesCtrl {
 public:
  static const std::vector<std::shared_ptr<CacheModule>>& CacheModules();
  // Ids that are not one safe folder name are refused with a logged error.
  static void AddCacheModules(const std::vector<std::string>& ids);
  static void AddCacheModule(const std::string& id);
  static void RemoveCacheModules(const std::vector<std::string>& ids);
  static void RemoveCacheModule(const std::string& id);
  static std::shared_ptr<CacheModule> GetCacheModule(const std::string& supAppId);
  static bool IsCacheModule(const std::string& supAppId) { return GetCacheModule(supAppId) != nullptr; }

  static void Initialize() { CheckCopyFromCacheDirs(); }
  // Applies every complete staged folder below SubAppCachePath, registered or not.
  static void CheckCopyFromCacheDirs();
  // Applies the complete staged updates of the registered modules, in registration order.
  static Engine::Async::Task<> CheckCopyFromCacheAssetsAsync();
  static void ResetForTests();
};

}  // namespace Lumeko::App
