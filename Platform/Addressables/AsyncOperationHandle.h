// Handles of the catalog system's operations: status, result, blocking completion, reference counts.
//
// Invariants:
//  - An operation starts when it is created and runs to its end either at the next main-loop drain or
//    at once on the calling thread in WaitForCompletion, whichever comes first; it never runs twice.
//  - A handle is valid while its operation holds references and has not been reused; Release drops one
//    reference, and the last one frees the result and makes every handle of it invalid.
//  - Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Addressables/AddressablesError.h"
#include "Platform/Assets/Asset.h"
#include "Platform/Core/AsyncOperation.h"
#include "Platform/Core/Scene.h"

namespace Engine::Addressables {

class IResourceLocator;
class AsyncOperationHandle;

enum class AsyncOperationStatus { None = 0, Succeeded = 1, Failed = 2 };
const char* StatusName(AsyncOperationStatus status);

// A loaded scene. A scene loaded with activateOnLoad false is ready but not built into the engine yet:
// `scene` is invalid until ActivateAsync, which loads it with the load's mode; activating twice, or an
// already active scene, returns the same engine operation.
struct SceneInstance {
  SceneManagement::Scene scene;
  std::function<std::shared_ptr<Engine::AsyncOperation>()> activate;
  std::shared_ptr<Engine::AsyncOperation> ActivateAsync() const { return activate ? activate() : nullptr; }
};

class AsyncOperation {
 public:
  AsyncOperationStatus status = AsyncOperationStatus::None;
  std::string error;
  std::string debugName;
  Assets::AssetKind kind = Assets::AssetKind::Object;
  bool isList = false;
  std::shared_ptr<Assets::Asset> result;
  std::vector<std::shared_ptr<Assets::Asset>> results;
  std::shared_ptr<IResourceLocator> locator;
  SceneInstance sceneInstance;
  std::vector<AsyncOperationHandle> dependencies;  // held until the last release

  int refCount = 1;
  std::uint32_t version = 0;
  bool executed = false;
  bool finished = false;
  std::string cacheKey;  // non-empty while in the asset-operation cache
  std::uint64_t serial = 0;             // creation order in the live table
  std::weak_ptr<AsyncOperation> self;  // for handles made from inside the operation

  std::function<void(AsyncOperation&)> work;  // sets status, result and error; may defer finishing
  std::vector<std::function<void(AsyncOperationHandle)>> completed;

  void Execute();  // runs `work` once; finishes unless the work defers it
  void Finish(AsyncOperationStatus s, std::string err = {});
  bool deferFinish = false;
};

class AsyncOperationHandle {
 public:
  AsyncOperationHandle() = default;
  explicit AsyncOperationHandle(std::shared_ptr<AsyncOperation> op) : op_(std::move(op)), version_(op_ ? op_->version : 0) {}

  bool IsValid() const { return op_ && op_->version == version_ && op_->refCount > 0; }
  bool IsDone() const { return IsValid() && op_->finished; }
  AsyncOperationStatus Status() const { return IsValid() ? op_->status : AsyncOperationStatus::None; }
  float PercentComplete() const { return IsDone() ? 1.0f : 0.0f; }
  std::string OperationException() const { return IsValid() ? op_->error : std::string("invalid handle"); }
  std::string DebugName() const { return op_ ? op_->debugName : std::string(); }
  Assets::AssetKind Kind() const { return op_ ? op_->kind : Assets::AssetKind::Object; }

  // The loaded object (single loads), the objects (multi-address loads), the locator (catalog loads),
  // the scene (scene loads); empty until succeeded.
  std::shared_ptr<Assets::Asset> Result() const { return Succeeded() ? op_->result : nullptr; }
  std::vector<std::shared_ptr<Assets::Asset>> Results() const { return Succeeded() ? op_->results : decltype(op_->results){}; }
  std::shared_ptr<IResourceLocator> Locator() const;
  SceneInstance Scene() const { return Succeeded() ? op_->sceneInstance : SceneInstance{}; }

  // Runs the operation to its end on this thread (a scene load ends with the frame instead); the result.
  std::shared_ptr<Assets::Asset> WaitForCompletion() const;
  // Runs at once when done, else on completion.
  void AddCompleted(std::function<void(AsyncOperationHandle)> fn) const;

  // One more reference (the catalog system's own cache uses it).
  void Acquire() const;
  // Drops one reference; the last frees the operation. No effect on an invalid handle.
  void Release() const;

  const std::shared_ptr<AsyncOperation>& Operation() const { return op_; }
  friend bool operator==(const AsyncOperationHandle& a, const AsyncOperationHandle& b) {
    return a.op_ == b.op_ && a.version_ == b.version_;
  }

  // The typed view; throws InvalidCastError when the operation was not a load of T's kind.
  template <class T>
  class Typed;
  template <class T>
  Typed<T> Convert() const;

 private:
  bool Succeeded() const { return IsValid() && op_->finished && op_->status == AsyncOperationStatus::Succeeded; }
  std::shared_ptr<AsyncOperation> op_;
  std::uint32_t version_ = 0;
};

template <class T>
class AsyncOperationHandle::Typed : public AsyncOperationHandle {
 public:
  Typed() = default;
  explicit Typed(const AsyncOperationHandle& h) : AsyncOperationHandle(h) {}
  std::shared_ptr<T> Result() const { return std::static_pointer_cast<T>(AsyncOperationHandle::Result()); }
  std::shared_ptr<T> WaitForCompletion() const {
    return std::static_pointer_cast<T>(AsyncOperationHandle::WaitForCompletion());
  }
};

template <class T>
AsyncOperationHandle::Typed<T> AsyncOperationHandle::Convert() const {
  if (op_ && (op_->isList || (op_->kind != T::kKind && T::kKind != Assets::AssetKind::Object)))
    throw InvalidCastError(std::string("Failed to convert operation '") + op_->debugName + "' of " +
                           Assets::AssetKindName(op_->kind) + " to " + Assets::AssetKindName(T::kKind));
  return Typed<T>(*this);
}

template <class T>
using TypedHandle = AsyncOperationHandle::Typed<T>;

}  // namespace Engine::Addressables
