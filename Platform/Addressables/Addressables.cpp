// Operations, the resource manager's cache and providers, locators, the hook and the loads.
#include "Platform/Addressables/Addressables.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "Platform/Addressables/ContentCatalogData.h"
#include "Platform/Addressables/ContentFiles.h"
#include "Platform/Assets/GameObjectTemplate.h"
#include "Platform/Async/MainLoop.h"
#include "Platform/Log/Debug.h"

namespace Engine::Addressables {

using Assets::AssetKind;
using OpPtr = std::shared_ptr<AsyncOperation>;

namespace {

// Turns keys and locations into reference-counted load operations and keeps all their shared state
// in one place. A load picks a location through the locators, lets the hook rewrite its id, then
// joins a cached operation or creates a new one. Creation posts the work to the main loop, and
// WaitForCompletion runs it earlier; either way it passes through Execute and ends in Finish,
// which calls the completion handlers. The live table owns an operation until its last reference
// is released or Reset runs, so dropping a handle without Release frees nothing. Nothing here
// locks, so calls belong on the main thread.
struct State {
  InternalIdTransform hook = nullptr;
  std::vector<std::shared_ptr<IResourceLocator>> locators;
  std::vector<IResourceProvider*> providers;
  std::map<std::uint64_t, OpPtr> live;           // every live operation, by creation order
  std::uint64_t serial = 0;
  std::unordered_map<const Assets::Asset*, std::weak_ptr<AsyncOperation>> byAsset;  // single loads' results
  std::unordered_map<std::string, OpPtr> cache;  // single loads by location, id and kind
};
State& S() {
  static State s;
  return s;
}

// Takes the operation out of every table. It needs the result pointer to find the byAsset entry,
// so Release calls it before resetting the result. The entry goes only if it still names this
// operation, because a later load that returned the same object may have overwritten it.
void Forget(AsyncOperation& op) {
  S().live.erase(op.serial);
  if (op.result)
    if (auto it = S().byAsset.find(op.result.get()); it != S().byAsset.end() && it->second.lock().get() == &op)
      S().byAsset.erase(it);
  if (!op.cacheKey.empty()) {
    S().cache.erase(op.cacheKey);
    op.cacheKey.clear();
  }
}

// The new operation starts with a reference count of 1, which belongs to the caller; wrapping it
// in a handle adds none. The posted callback holds a weak pointer and checks the count, so an
// operation released before the drain never runs its work.
OpPtr NewOperation(std::string debugName, AssetKind kind, std::function<void(AsyncOperation&)> work) {
  auto op = std::make_shared<AsyncOperation>();
  op->debugName = std::move(debugName);
  op->kind = kind;
  op->work = std::move(work);
  op->serial = ++S().serial;
  op->self = op;
  S().live.emplace(op->serial, op);
  std::weak_ptr<AsyncOperation> weak = op;
  Async::MainLoop::Instance().Post([weak] {
    if (auto p = weak.lock(); p && p->refCount > 0) p->Execute();
  });
  return op;
}

// Reports the failure from the operation's work rather than at once, so the caller can still
// attach completion handlers. It has no cache key, so each failed lookup makes its own operation,
// which stays live until released.
OpPtr FailedOperation(std::string debugName, AssetKind kind, std::string error) {
  return NewOperation(std::move(debugName), kind, [error](AsyncOperation& op) {
    op.Finish(AsyncOperationStatus::Failed, error);
  });
}

// The newlines keep neighbouring parts from running together: without them provider "a" with id
// "bc" and provider "ab" with id "c" would give the same key. The kind is part of the key, so one
// location loaded as two kinds gives two operations.
std::string CacheKey(const ResourceLocation& l, const std::string& id, AssetKind kind) {
  std::string key = l.providerId;
  key += '\n';
  key += id;
  key += '\n';
  key += std::to_string(static_cast<int>(kind));
  return key;
}

AsyncOperationHandle LoadLocation(const LocationPtr& location, AssetKind kind);

// The work of a single load: dependencies first, in order and to their end, then the provider.
// Failures are thrown and Execute turns them into a failed status.
void RunSingle(AsyncOperation& op, const LocationPtr& location, const std::string& id) {
  std::vector<std::shared_ptr<Assets::Asset>> deps;
  for (const LocationPtr& d : location->dependencies) {
    AsyncOperationHandle h = LoadLocation(d, AssetKind::Object);
    // Stored before waiting, so that the reference is given back on Release even when this
    // dependency fails and the loop is left early.
    op.dependencies.push_back(h);
    h.WaitForCompletion();
    if (h.Status() != AsyncOperationStatus::Succeeded)
      throw ResourceLoadError("Dependency " + d->primaryKey + " failed: " + h.OperationException());
    deps.push_back(h.Result());
  }
  if (!location->provider || !ResourceManager::HasProvider(location->provider))
    throw ResourceLoadError("No registered provider '" + location->providerId + "' for " + location->primaryKey);
  op.result = location->provider->Provide(*location, id, op.kind, deps);
  if (!op.result) throw ResourceLoadError("Provider returned nothing for " + location->primaryKey);
  // Lets Release find the operation from the bare asset pointer. If a provider hands out the same
  // object twice, the later operation takes the entry.
  S().byAsset[op.result.get()] = op.self;
  op.Finish(AsyncOperationStatus::Succeeded);
}

AsyncOperationHandle LoadLocation(const LocationPtr& location, AssetKind kind) {
  std::string id;
  // An exception from the hook becomes a failed operation, so callers get a handle in this case
  // too.
  try {
    id = ResourceManager::TransformInternalId(*location);
  } catch (const std::exception& e) {
    return AsyncOperationHandle(FailedOperation(location->primaryKey, kind,
                                                std::string("Internal id transform failed: ") + e.what()));
  }
  std::string key = CacheKey(*location, id, kind);
  // A hit shares the operation in whatever state it is in, and the added reference needs its own
  // Release. A failed operation also stays cached, so the same load returns the same failure until
  // its last reference is gone.
  if (auto it = S().cache.find(key); it != S().cache.end()) {
    ++it->second->refCount;
    return AsyncOperationHandle(it->second);
  }
  // The work keeps the id that the cache key was built from, so changing the hook before the drain
  // does not alter this load. Dependencies are transformed later, when the work runs.
  OpPtr op = NewOperation(location->primaryKey, kind, [location, id](AsyncOperation& o) { RunSingle(o, location, id); });
  op->cacheKey = key;
  S().cache.emplace(std::move(key), op);
  return AsyncOperationHandle(op);
}

}  // namespace

const char* StatusName(AsyncOperationStatus status) {
  switch (status) {
    case AsyncOperationStatus::Succeeded: return "Succeeded";
    case AsyncOperationStatus::Failed: return "Failed";
    default: return "None";
  }
}

// ---- Operations ------------------------------------------------------------------------------------

void AsyncOperation::Execute() {
  if (executed) return;
  // Set before the work runs, so a nested wait on the same operation returns instead of recursing.
  // In a dependency cycle the inner wait then sees status None, and RunSingle fails the load.
  executed = true;
  // Moved to a local so that the callable and its captures outlive a Release made while it runs,
  // and are freed afterwards.
  auto work_ = std::move(work);
  try {
    if (work_) work_(*this);
  } catch (const std::exception& e) {
    if (!finished) Finish(AsyncOperationStatus::Failed, e.what());
  }
  if (!finished && !deferFinish) Finish(AsyncOperationStatus::Failed, "operation ended without a result");
}

// The first outcome stands and later calls do nothing. A failure drops partial results before any
// handler can see them.
void AsyncOperation::Finish(AsyncOperationStatus s, std::string err) {
  if (finished) return;
  finished = true;
  status = s;
  error = std::move(err);
  if (s == AsyncOperationStatus::Failed) {
    result.reset();
    results.clear();
    Debug::LogError("Addressables: load of '" + debugName + "' failed: " + error);
  }
  // The list is moved out because a handler may release the operation, which clears that list. The
  // handle below is made once, so if one handler drops the last reference, the following ones
  // receive an invalid handle.
  auto handlers = std::move(completed);
  AsyncOperationHandle self(this->self.lock());
  for (auto& h : handlers) {
    // An exception from one handler is logged so that the remaining handlers still run.
    try {
      h(self);
    } catch (const std::exception& e) {
      Debug::LogException(e);
    }
  }
}

std::shared_ptr<IResourceLocator> AsyncOperationHandle::Locator() const {
  return Succeeded() ? op_->locator : nullptr;
}

std::shared_ptr<Assets::Asset> AsyncOperationHandle::WaitForCompletion() const {
  if (!IsValid()) return nullptr;
  // Keeps the operation alive if its own work or a handler releases it. A deferred scene load
  // returns from here unfinished, with a null result.
  auto keep = op_;
  keep->Execute();
  return Result();
}

// On a finished operation the function runs inside this call, before it returns. On an invalid
// handle it is dropped and never called.
void AsyncOperationHandle::AddCompleted(std::function<void(AsyncOperationHandle)> fn) const {
  if (!IsValid()) return;
  if (op_->finished) fn(*this);
  else op_->completed.push_back(std::move(fn));
}

void AsyncOperationHandle::Acquire() const {
  if (IsValid()) ++op_->refCount;
}

// Handle copies share one count. After two loads of one asset the count is 2: the first Release
// leaves 1 and changes nothing, the second reaches 0 and frees the operation.
void AsyncOperationHandle::Release() const {
  if (!IsValid()) return;
  auto keep = op_;
  if (--keep->refCount > 0) return;
  // Handles remember the version they were made with, so this step makes all the existing ones
  // invalid.
  ++keep->version;
  Forget(*keep);
  // Moved out and released last, once this operation is fully emptied, because each release can
  // free a further chain of operations.
  auto deps = std::move(keep->dependencies);
  keep->result.reset();
  keep->results.clear();
  keep->locator.reset();
  keep->work = nullptr;
  keep->completed.clear();
  for (auto& d : deps) d.Release();
}

// ---- Resource manager ------------------------------------------------------------------------------

bool ResourceManager::AddProvider(IResourceProvider* provider) {
  if (!provider || HasProvider(provider)) return false;
  // A different object with an id already in the list is refused too, so the first provider
  // registered under an id keeps it.
  for (auto* p : S().providers)
    if (p->ProviderId() == provider->ProviderId()) return false;
  S().providers.push_back(provider);
  return true;
}

bool ResourceManager::HasProvider(const IResourceProvider* provider) {
  for (auto* p : S().providers)
    if (p == provider) return true;
  return false;
}

std::vector<IResourceProvider*> ResourceManager::ResourceProviders() { return S().providers; }

// The handles add no references, so a caller must not release them unless it owns one.
std::vector<AsyncOperationHandle> ResourceManager::AssetOperations() {
  std::vector<AsyncOperationHandle> out;
  out.reserve(S().live.size());
  for (auto& [serial, op] : S().live) out.emplace_back(op);
  return out;
}

std::size_t ResourceManager::AssetOperationCount() { return S().live.size(); }

// An empty answer from the hook means no change, so a hook can rewrite a few locations and return
// an empty string for the rest.
std::string ResourceManager::TransformInternalId(const ResourceLocation& location) {
  if (!S().hook) return location.internalId;
  std::string id = S().hook(location);
  return id.empty() ? location.internalId : id;
}

// ---- Facade ----------------------------------------------------------------------------------------

InternalIdTransform Addressables::InternalIdTransformFunc() { return S().hook; }
void Addressables::SetInternalIdTransformFunc(InternalIdTransform fn) { S().hook = fn; }

void Addressables::AddResourceLocator(std::shared_ptr<IResourceLocator> locator) {
  if (locator) S().locators.push_back(std::move(locator));
}

bool Addressables::RemoveResourceLocator(const std::shared_ptr<IResourceLocator>& locator) {
  auto& v = S().locators;
  auto it = std::find(v.begin(), v.end(), locator);
  if (it == v.end()) return false;
  v.erase(it);
  return true;
}

std::vector<std::shared_ptr<IResourceLocator>> Addressables::ResourceLocators() { return S().locators; }

AsyncOperationHandle Addressables::LoadContentCatalogAsync(const std::string& path, const std::string& providerSuffix) {
  OpPtr op = NewOperation(path, AssetKind::Object, [path, providerSuffix](AsyncOperation& o) {
    ContentCatalogData data = ContentCatalogData::Parse(ContentFiles::ReadAll(path));
    // All provider ids are checked and the locator is built before anything is registered, so a
    // catalog that fails here leaves providers and locators as they were.
    for (const std::string& id : data.providerIds)
      if (!IResourceProvider::Fixed(id)) throw CatalogError("Unknown resource provider '" + id + "'");
    auto locator = data.CreateLocator(providerSuffix);
    for (const std::string& id : data.providerIds) ResourceManager::AddProvider(IResourceProvider::Fixed(id));
    AddResourceLocator(locator);
    o.locator = std::move(locator);
    o.Finish(AsyncOperationStatus::Succeeded);
  });
  return AsyncOperationHandle(op);
}

AsyncOperationHandle Addressables::ResolvedLocatorOperation(std::shared_ptr<IResourceLocator> locator) {
  OpPtr op = NewOperation(locator ? locator->LocatorId() : "", AssetKind::Object, nullptr);
  // Marks the work as done, so the callback that NewOperation posted finds nothing to run. The
  // operation is finished before the caller sees it, and handlers added later run immediately.
  op->executed = true;
  op->locator = std::move(locator);
  op->Finish(AsyncOperationStatus::Succeeded);
  return AsyncOperationHandle(op);
}

bool Addressables::Locate(std::string_view key, AssetKind type, std::vector<LocationPtr>& out, std::string_view appId) {
  bool found = false;
  for (auto& l : S().locators) {
    if (!appId.empty() && l->AppId() != appId) continue;
    // The call stands before the "or" on purpose: the other way round, the first hit would skip
    // the remaining locators and their locations would be missing from the output.
    found = l->Locate(key, type, out) || found;
  }
  return found;
}

// Locators are asked in the order they were added, so an earlier one wins for a shared key.
// Locations whose provider is not registered are passed over.
LocationPtr Addressables::GetResourceLocation(std::string_view key, AssetKind type, std::string_view appId) {
  for (auto& l : S().locators) {
    if (!appId.empty() && l->AppId() != appId) continue;
    if (const auto* list = l->Find(key))
      for (const LocationPtr& loc : *list)
        if (loc->provider && ResourceManager::HasProvider(loc->provider) && loc->provider->CanProvide(type, *loc))
          return loc;
  }
  return nullptr;
}

AsyncOperationHandle Addressables::LoadAssetAsync(std::string_view key, AssetKind type) {
  LocationPtr loc = GetResourceLocation(key, type);
  if (!loc)
    return AsyncOperationHandle(FailedOperation(std::string(key), type,
                                                "No location found for key '" + std::string(key) + "' as " +
                                                    Assets::AssetKindName(type)));
  return LoadLocation(loc, type);
}

AsyncOperationHandle Addressables::LoadAssetAsync(const LocationPtr& location, AssetKind type) {
  if (!location) return AsyncOperationHandle(FailedOperation("", type, "No location"));
  return LoadLocation(location, type);
}

// With key A giving x, y and key B giving y, z, UseFirst loads x, y, Union loads x, y, z and
// Intersection loads y. Duplicates are judged by location pointer, so equal entries held as
// separate objects both stay.
AsyncOperationHandle Addressables::LoadAssetsAsync(const std::vector<std::string>& keys,
                                                   std::function<void(const std::shared_ptr<Assets::Asset>&)> perAsset,
                                                   MergeMode mode, AssetKind type) {
  std::string name;
  for (const auto& k : keys) name += (name.empty() ? "" : ",") + k;
  std::vector<LocationPtr> merged;
  bool first = true;
  for (const std::string& k : keys) {
    std::vector<LocationPtr> found;
    Locate(k, type, found);
    std::vector<LocationPtr> unique;
    for (auto& l : found)
      if (std::find(unique.begin(), unique.end(), l) == unique.end()) unique.push_back(l);
    if (mode == MergeMode::UseFirst) {
      if (!unique.empty()) {
        merged = std::move(unique);
        break;
      }
    } else if (mode == MergeMode::Union) {
      for (auto& l : unique)
        if (std::find(merged.begin(), merged.end(), l) == merged.end()) merged.push_back(l);
    } else {
      if (first) merged = std::move(unique);
      else
        std::erase_if(merged, [&](const LocationPtr& l) { return std::find(unique.begin(), unique.end(), l) == unique.end(); });
    }
    // Intersection needs this flag and cannot test for an empty list: if the first key finds
    // nothing, the result must stay empty instead of starting again from the second key.
    first = false;
  }
  if (merged.empty())
    return AsyncOperationHandle(FailedOperation(name, type, "No locations found for keys '" + name + "'"));
  std::vector<AsyncOperationHandle> children;
  for (auto& l : merged) children.push_back(LoadLocation(l, type));
  OpPtr op = NewOperation(name, type, [perAsset](AsyncOperation& o) {
    // Waits for every child before the callback loop below, so a failed child means perAsset is
    // called for none of them.
    for (auto& c : o.dependencies) {
      c.WaitForCompletion();
      if (c.Status() != AsyncOperationStatus::Succeeded)
        throw ResourceLoadError("Location " + c.DebugName() + " failed: " + c.OperationException());
    }
    for (auto& c : o.dependencies) {
      o.results.push_back(c.Result());
      if (perAsset) perAsset(o.results.back());
    }
    o.Finish(AsyncOperationStatus::Succeeded);
  });
  op->isList = true;
  // Hands the children's references to the group, whose last Release gives them back.
  op->dependencies = std::move(children);
  return AsyncOperationHandle(op);
}

AsyncOperationHandle Addressables::LoadSceneAsync(std::string_view key, SceneManagement::LoadSceneMode mode,
                                                  bool activateOnLoad, int priority) {
  (void)priority;  // loads run one after another in the order asked, so priorities never compete
  LocationPtr loc = GetResourceLocation(key, AssetKind::Scene);
  if (!loc)
    return AsyncOperationHandle(FailedOperation(std::string(key), AssetKind::Scene,
                                                "No scene location found for key '" + std::string(key) + "'"));
  AsyncOperationHandle asset = LoadLocation(loc, AssetKind::Scene);
  OpPtr op = NewOperation(std::string(key), AssetKind::Scene, [mode, activateOnLoad, address = std::string(key)](AsyncOperation& o) {
    AsyncOperationHandle a = o.dependencies.front();
    a.WaitForCompletion();
    if (a.Status() != AsyncOperationStatus::Succeeded) throw ResourceLoadError(a.OperationException());
    auto sceneAsset = std::static_pointer_cast<Assets::SceneAsset>(a.Result());
    Assets::SceneDocument doc = sceneAsset->document();
    std::string name = doc.name;
    // The builder owns a copy of the document, so the scene can still be built after the asset has
    // been released.
    SceneManagement::SceneManager::RegisterScene(name, [doc](SceneManagement::Scene& s) {
      Assets::SceneDocument::BuildAll(doc.roots, s);
    });
    // The activation closure is stored inside the operation, so a strong pointer here would make
    // the operation own itself.
    std::weak_ptr<AsyncOperation> weak = o.self;
    // The engine load, started once: at once when activated on load, else by ActivateAsync.
    auto started = std::make_shared<std::shared_ptr<Engine::AsyncOperation>>();
    // Copies of this closure share the started slot, so whichever copy is called first starts the
    // load and the others return it. A null engine operation is not stored, so a later call tries
    // again.
    auto activate = [weak, name, mode, started, address]() -> std::shared_ptr<Engine::AsyncOperation> {
      if (*started) return *started;
      auto engineOp = SceneManagement::SceneManager::LoadSceneAsync(name, mode, address);
      if (!engineOp) return nullptr;
      *started = engineOp;
      engineOp->AddCompleted([weak, name](Engine::AsyncOperation&) {
        auto p = weak.lock();
        if (!p || p->refCount <= 0) return;
        p->sceneInstance.scene = SceneManagement::SceneManager::GetSceneByName(name);
        // Only a load activated on load is still at None here. One waiting for ActivateAsync has
        // already succeeded and just receives its scene.
        if (p->status == AsyncOperationStatus::None) p->Finish(AsyncOperationStatus::Succeeded);
      });
      return engineOp;
    };
    o.sceneInstance.activate = activate;
    if (!activateOnLoad) return o.Finish(AsyncOperationStatus::Succeeded);  // ready, waiting for ActivateAsync
    if (!activate()) throw ResourceLoadError("Scene '" + name + "' cannot be loaded");
    // Tells Execute that a missing result is expected; the engine load's completion handler
    // finishes the operation.
    o.deferFinish = true;
  });
  op->dependencies.push_back(asset);
  return AsyncOperationHandle(op);
}

// Drops one reference, as Release on a handle does, so an asset loaded twice needs two calls.
// Returns false for null and for objects with no live single load.
bool Addressables::Release(const Assets::Asset* asset) {
  if (!asset) return false;
  auto it = S().byAsset.find(asset);
  if (it == S().byAsset.end()) return false;
  OpPtr op = it->second.lock();
  if (!op || op->refCount <= 0 || op->result.get() != asset) return false;
  AsyncOperationHandle(op).Release();
  return true;
}

void Addressables::Reset() {
  auto& s = S();
  // Existing handles may outlive the reset, so each operation is invalidated individually. The
  // zero count also stops callbacks still waiting in the main loop from running their work.
  for (auto& [serial, op] : s.live) {
    ++op->version;
    op->refCount = 0;
    op->cacheKey.clear();
  }
  // Holds the operations until the function ends, so their destructors run after the tables have
  // been emptied.
  auto live = std::move(s.live);
  s.live.clear();
  s.cache.clear();
  s.byAsset.clear();
  s.locators.clear();
  s.providers.clear();
  s.hook = nullptr;
  ContentFiles::Reset();
}

}  // namespace Engine::Addressables
