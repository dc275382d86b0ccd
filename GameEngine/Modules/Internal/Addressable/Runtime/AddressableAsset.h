// A tracked entry owning exactly one reference of its load handle.
#pragma once

#include "GameEngine/Modules/Internal/Addressable/Runtime/IAsset.h"
#include "Platform/Addressables/AsyncOperationHandle.h"

namespace Lumeko::Modules::Addressable {

class AddressableAsset : public IAsset {
 public:
  AddressableAsset(Engine::Addressables::AsyncOperationHandle h, std::string key) : abName_(std::move(key)), handle(std::move(h)) {}

  const std::string& abName() const override { return abName_; }
  void SetAbName(std::string v) override { abName_ = std::move(v); }
  const std::string& scenePath() const override { return scenePath_; }
  void SetScenePath(std::string v) override { scenePath_ = std::move(v); }
  bool isReleased() const override { return isReleased_; }
  void SetIsReleased(bool v) override { isReleased_ = v; }
  LoadType loadType() const override { return loadType_; }
  void SetLoadType(LoadType v) override { loadType_ = v; }

  // Releases the handle once while it is valid; an invalid handle is left alone.
  void Release() override {
    if (!handle.IsValid()) return;
    handle.Release();
    abName_.clear();
    isReleased_ = true;
  }

 private:
  std::string abName_;
  std::string scenePath_;
  bool isReleased_ = false;
  LoadType loadType_ = LoadType::Follow;

 public:
  Engine::Addressables::AsyncOperationHandle handle;
};

}  // namespace Lumeko::Modules::Addressable
