#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/ISubAppDownloadDetail.h"
#include "Platform/Async/Task.h"

namespace Lumeko::App {

// The module store as the sub-app model asks it: folders, installed state, versions and sizes.
class ISubAppManager {
 public:
  virtual ~ISubAppManager() = default;
  virtual std::string ProjectCode() const = 0;
  virtual std::string ResourceRoot() const = 0;
  virtual bool IsTestMode() const = 0;
  virtual void SetIsTestMode(bool value) = 0;
  // None when the id is not one safe folder name.
  virtual std::optional<std::string> GetSubAppResourceRoot(const std::string& id) = 0;
  virtual void Delete(const std::string& id) = 0;
  virtual void DeleteTemp(const std::string& id) = 0;
  virtual bool IsInstalled(const std::string& id) = 0;
  virtual Engine::Async::Task<bool> NeedsUpdate(const std::string& id) = 0;
  virtual bool CheckMD5(const std::string& id, bool isToast) = 0;
  virtual bool IsBuildInModule(const std::string& id) = 0;
  virtual std::shared_ptr<ISubAppDownloadDetail> Download(const std::string& id) = 0;
  virtual std::string LoadVsersion(const std::string& id) = 0;
  virtual std::int32_t GetModuleSizeByte(const std::string& id) = 0;
};

}  // namespace Lumeko::App
