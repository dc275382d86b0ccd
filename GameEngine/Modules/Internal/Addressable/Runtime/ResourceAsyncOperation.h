// The loading service's operation tree: the abstract operation, the asset loader base, the pooled
// address loader, the Lua preload batch and the pooled web download.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Addressables/AsyncOperationHandle.h"
#include "Platform/Assets/TextAsset.h"
#include "Platform/Net/DownloadHandlerBuffer.h"
#include "Platform/Net/WebRequest.h"

namespace Lumeko::Modules::Addressable {

class ResourceAsyncOperation {
 public:
  virtual ~ResourceAsyncOperation() = default;
  // The enumerator protocol a routine waits on: keep waiting while not done.
  virtual bool MoveNext() { return !IsDone(); }
  virtual void* Current() { return nullptr; }
  virtual void Reset() {}
  virtual void Dispose() {}
  virtual void Update() = 0;
  virtual bool IsDone() const = 0;
  virtual float Progress() const = 0;

  bool isDone() const { return IsDone(); }
  float progress() const { return Progress(); }
};

class BaseAssetAsyncLoader : public ResourceAsyncOperation {
 public:
  std::shared_ptr<Engine::Assets::Asset> asset;
  void Dispose() override { asset.reset(); }
};

class BaseAssetBundleAsyncLoader : public ResourceAsyncOperation {
 public:
  std::string assetbundleName;
  std::shared_ptr<Engine::Assets::Asset> assetbundle;
  void Dispose() override {
    assetbundleName.clear();
    assetbundle.reset();
  }
};

class AddressablesAsyncLoader : public BaseAssetAsyncLoader, public std::enable_shared_from_this<AddressablesAsyncLoader> {
 public:
  static std::shared_ptr<AddressablesAsyncLoader> Get();
  static void Recycle(std::shared_ptr<AddressablesAsyncLoader> loader);
  static std::size_t PoolSize();

  // A sprite, texture or text load for exactly those kinds; a prefab load for any other.
  void Init(const std::string& address, Engine::Assets::AssetKind type);
  void Update() override;
  bool IsDone() const override { return isOver; }
  float Progress() const override { return isOver ? 1.0f : 0.0f; }
  void Dispose() override { Recycle(shared_from_this()); }

  bool isOver = false;
  Engine::Addressables::AsyncOperationHandle handle;
  int Sequence = 0;
  Engine::Assets::AssetKind AssetType = Engine::Assets::AssetKind::Object;
  std::string AddressPath;

  static void ResetPoolForTests();
};

class LuaAsyncLoader : public BaseAssetAsyncLoader {
 public:
  static std::shared_ptr<LuaAsyncLoader> Get() { return std::make_shared<LuaAsyncLoader>(); }

  // Begins a text load per address ("\r" removed); a repeated address is skipped with a warning.
  void Init(const std::vector<std::string>& addresses);
  void Update() override;
  bool IsDone() const override { return isOver; }
  float Progress() const override;
  void Dispose() override;

  bool isOver = false;
  std::vector<std::pair<std::string, Engine::Addressables::AsyncOperationHandle>> handles;
  std::vector<std::pair<std::string, std::shared_ptr<Engine::Assets::TextAsset>>> luaAssets;

 private:
  std::size_t total_ = 0;
};

// Accepts a server certificate exactly when standard chain and host-name validation succeeds (the
// transport's own verification, which is always on).
class MyCertificateHandler {
 public:
  bool ValidateCertificate(bool standardValidationPassed) const { return standardValidationPassed; }
};

class ResourceWebRequester : public ResourceAsyncOperation, public std::enable_shared_from_this<ResourceWebRequester> {
 public:
  static std::shared_ptr<ResourceWebRequester> Get();
  static void Recycle(std::shared_ptr<ResourceWebRequester> requester);

  void Init(std::string name, std::string url, std::shared_ptr<Engine::Net::DownloadHandlerBuffer> handler, bool noCache);
  void Start();
  void Update() override;
  bool IsDone() const override { return isOver; }
  float Progress() const override;
  void Dispose() override;

  // The body; empty for a failed request, so an error reply is never taken as content.
  std::vector<std::uint8_t> bytes() const;
  std::string text() const;
  // " error" before Start; nothing while the request has no error; else its error text.
  std::optional<std::string> error() const;
  // The bundle of an asset-bundle download handler; this service only makes buffer handlers, so it
  // always throws Engine::Addressables::InvalidCastError.
  std::shared_ptr<Engine::Assets::Asset> assetbundle() const;

  std::unique_ptr<Engine::Net::WebRequest> www;
  bool isOver = false;
  std::shared_ptr<Engine::Net::DownloadHandlerBuffer> downloadHandler;
  std::shared_ptr<MyCertificateHandler> cerHandler;
  int Sequence = 0;
  bool noCache = false;
  std::string assetbundleName;
  std::string url;

  static void ResetPoolForTests();

 private:
  std::string RequestError() const;
};

}  // namespace Lumeko::Modules::Addressable
