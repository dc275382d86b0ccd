// The registry of built-in modules: "Main", "Framework", "Common" and the configured BUILD_IN_MODULE.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/App/SubAppSystem/BuildInModule.h"

namespace Lumeko::App {

class BuildInModulesCtrl {
 public:
  // Registers the modules and copies out those whose persistent copy is not current.
  static void Initialize();
  static void CheckCopyFromStreamingAssets(bool isCheck, bool isRevision);
  static std::shared_ptr<BuildInModule> GetBuildInModule(const std::string& supAppId);
  static bool IsBuildInModule(const std::string& supAppId) { return GetBuildInModule(supAppId) != nullptr; }
  static bool GetIsSupportBundle();
  static const std::vector<std::shared_ptr<BuildInModule>>& Modules();
  static void ResetForTests();
  static void AddForTests(std::shared_ptr<BuildInModule> module);
};

}  // namespace Lumeko::App
