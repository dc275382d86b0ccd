// A module store for tests: module roots under one folder, everything installed, nothing to download.
#pragma once

#include <string>

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/ISubAppManager.h"

namespace TestSupport {

// Answers each query with a fixed value, so `root` is the one thing a test can vary, and both
// resource root getters read it at call time. The mutators do nothing: after SetIsTestMode(true),
// IsTestMode() still gives false.
struct FakeSubAppManager : Lumeko::App::ISubAppManager {
  std::string root = "/r";

  std::string ProjectCode() const override { return "p"; }
  std::string ResourceRoot() const override { return root; }
  bool IsTestMode() const override { return false; }
  void SetIsTestMode(bool) override {}
  // Plain concatenation with no look at the disk: id "Foo" gives "/r/Foo" under the default root,
  // and the optional is never empty.
  std::optional<std::string> GetSubAppResourceRoot(const std::string& id) override { return root + "/" + id; }
  void Delete(const std::string&) override {}
  void DeleteTemp(const std::string&) override {}
  bool IsInstalled(const std::string&) override { return true; }
  Engine::Async::Task<bool> NeedsUpdate(const std::string&) override { return Engine::Async::Task<bool>::FromResult(true); }
  bool CheckMD5(const std::string&, bool) override { return false; }
  bool IsBuildInModule(const std::string&) override { return false; }
  std::shared_ptr<Lumeko::App::ISubAppDownloadDetail> Download(const std::string&) override { return nullptr; }
  std::string LoadVsersion(const std::string&) override { return ""; }
  std::int32_t GetModuleSizeByte(const std::string&) override { return 0; }
};

}  // namespace TestSupport
