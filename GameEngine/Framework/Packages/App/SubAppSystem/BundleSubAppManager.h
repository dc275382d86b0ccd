// The module store on disk: where a module lives, whether it is installed and complete, and deletes.
//
// Ids are joined into paths and recursive deletes, so an id that is not one safe folder name has no
// folder: GetSubAppResourceRoot gives none, IsInstalled is false, deletes log and do nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "GameEngine/Framework/Packages/Log/Runtime/ILog.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/ISubAppManager.h"

namespace Lumeko::App {

class BundleSubAppManager : public ISubAppManager {
 public:
  BundleSubAppManager();

  std::string ProjectCode() const override { return projectCode_; }
  std::string ResourceRoot() const override { return resourceRoot_; }
  bool IsTestMode() const override { return isTestMode_; }
  void SetIsTestMode(bool value) override;
  std::optional<std::string> GetSubAppResourceRoot(const std::string& id) override;
  void Delete(const std::string& id) override;
  void DeleteTemp(const std::string& id) override;
  bool IsInstalled(const std::string& id) override;
  // The installed record against the server's list (BundleSubAppData::IsNeedUpdate); a version text that
  // is not a version fails the task.
  Engine::Async::Task<bool> NeedsUpdate(const std::string& id) override;
  bool CheckMD5(const std::string& id, bool isToast) override;
  bool IsBuildInModule(const std::string& id) override;
  std::shared_ptr<ISubAppDownloadDetail> Download(const std::string& id) override;
  std::string LoadVsersion(const std::string& id) override;
  std::int32_t GetModuleSizeByte(const std::string& id) override;

 private:
  bool isTestMode_;
  bool isNativeDebug_;
  std::string projectCode_;
  std::string resourceRoot_;
  std::shared_ptr<Log::ILog> log_;
};

}  // namespace Lumeko::App
