/*
 * Wraps asset loads, Lua preloads and web downloads as objects that are polled: Init or Start
 * begins the work, repeated Update calls look at the platform handle, and isOver marks the end for
 * success and failure alike. Asset loaders and web requesters come from pools and go back to them
 * after use, so Init has to clear what the last use left behind. The pools are unlocked statics.
 */
#include "GameEngine/Modules/Internal/Addressable/Runtime/ResourceAsyncOperation.h"

#include <algorithm>

#include "Platform/Addressables/Addressables.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Modules::Addressable {

namespace AA = Engine::Addressables;
using Engine::Assets::AssetKind;

namespace {
// First in, first out. The sequence counts objects created, not uses, so a recycled object keeps
// its number.
template <class T>
struct Pool {
  std::queue<std::shared_ptr<T>> items;
  int sequence = 0;
};
Pool<AddressablesAsyncLoader>& LoaderPool() {
  static Pool<AddressablesAsyncLoader> p;
  return p;
}
Pool<ResourceWebRequester>& RequesterPool() {
  static Pool<ResourceWebRequester> p;
  return p;
}
}  // namespace

// ---- AddressablesAsyncLoader -----------------------------------------------------------------------

std::shared_ptr<AddressablesAsyncLoader> AddressablesAsyncLoader::Get() {
  // A pooled loader still shows the state of its last use until Init is called.
  auto& pool = LoaderPool();
  if (!pool.items.empty()) {
    auto l = pool.items.front();
    pool.items.pop();
    return l;
  }
  auto l = std::make_shared<AddressablesAsyncLoader>();
  l->Sequence = ++pool.sequence;
  return l;
}

// Hand a loader back once per use: the pool does not look for duplicates, and a second push would
// let two callers share one object.
void AddressablesAsyncLoader::Recycle(std::shared_ptr<AddressablesAsyncLoader> loader) {
  if (loader) LoaderPool().items.push(std::move(loader));
}

std::size_t AddressablesAsyncLoader::PoolSize() { return LoaderPool().items.size(); }

void AddressablesAsyncLoader::ResetPoolForTests() { LoaderPool() = {}; }

void AddressablesAsyncLoader::Init(const std::string& address, AssetKind type) {
  asset.reset();
  isOver = false;
  AssetType = type;
  AddressPath = address;
  // Sprite, Texture and Text are requested as such, and every other kind is loaded as Prefab.
  // AssetType still records what the caller asked for.
  AssetKind kind = (type == AssetKind::Sprite || type == AssetKind::Texture || type == AssetKind::Text) ? type : AssetKind::Prefab;
  handle = AA::Addressables::LoadAssetAsync(address, kind);
}

void AddressablesAsyncLoader::Update() {
  if (isOver) return;
  // A handle released under the loader counts as a failed load.
  if (!handle.IsValid() || handle.Status() == AA::AsyncOperationStatus::Failed) {
    Engine::Debug::LogWarning("Load asset:" + AddressPath + " error: " + AA::StatusName(AA::AsyncOperationStatus::Failed));
    handle.Release();  // no asset will carry this reference to a release
    isOver = true;
    return;
  }
  // A load still in progress matches neither branch and is looked at again on the next call. On
  // success the handle is not released, because its reference now stands for the loaded asset.
  if (handle.IsDone() && handle.Status() == AA::AsyncOperationStatus::Succeeded) {
    asset = handle.Result();
    isOver = true;
  }
}

// ---- LuaAsyncLoader --------------------------------------------------------------------------------

void LuaAsyncLoader::Init(const std::vector<std::string>& addresses) {
  handles.clear();
  for (const std::string& raw : addresses) {
    std::string address = raw;
    // Removes carriage returns left by Windows line ends; otherwise "a.lua" and "a.lua\r" would
    // pass as two addresses.
    std::erase(address, '\r');
    bool repeated = std::any_of(handles.begin(), handles.end(), [&](const auto& h) { return h.first == address; });
    if (repeated) {
      // A map from a downloaded module may repeat a line; loading it twice would orphan one handle.
      Engine::Debug::LogWarning("Lua preload: repeated address skipped: " + address);
      continue;
    }
    handles.emplace_back(address, AA::Addressables::LoadAssetAsync(address, AssetKind::Text));
  }
  // Taken after the loop, so skipped repeats are not counted.
  total_ = handles.size();
  luaAssets.clear();
  isOver = false;
}

void LuaAsyncLoader::Update() {
  if (isOver) return;
  // Completion is noticed one call late: the Update that collects the last handle leaves isOver
  // false, and the next one finds the list empty and sets it. An empty address list also ends
  // here.
  if (handles.empty()) {
    isOver = true;
    return;
  }
  std::vector<std::string> noted;
  for (auto& [address, h] : handles) {
    bool invalid = !h.IsValid();
    if (!invalid && !h.IsDone()) continue;
    bool failed = invalid || h.Status() == AA::AsyncOperationStatus::Failed;
    if (failed) Engine::Debug::LogError("err load lua file:" + address);
    // The unchecked cast relies on Init having requested AssetKind::Text. A failed file is still
    // recorded, with a null text, so one bad script does not hold up the rest.
    auto text = failed ? nullptr : std::static_pointer_cast<Engine::Assets::TextAsset>(h.Result());
    // A failed load leaves no text asset to release it by, so its reference is dropped here.
    if (failed) h.Release();
    luaAssets.emplace_back(address, std::move(text));
    noted.push_back(address);
  }
  // Erased after the loop, because erasing inside it would invalidate the iteration. Matching by
  // address is enough, since Init lets each address in once.
  std::erase_if(handles, [&](const auto& h) { return std::find(noted.begin(), noted.end(), h.first) != noted.end(); });
}

// Reports only 0 or 1, with no share for the files already loaded.
float LuaAsyncLoader::Progress() const {
  if (isOver) return 1.0f;
  return handles.empty() ? 1.0f : 0.0f;
}

// Refuses while handles are pending and changes nothing, so the caller has to dispose again once
// the preload has finished.
void LuaAsyncLoader::Dispose() {
  if (!handles.empty()) {
    Engine::Debug::LogError("正在预加载Lua..不能进行销毁.. 未加载数量 ：" + std::to_string(handles.size()) +
                            " 已加载数量：" + std::to_string(luaAssets.size()));
    return;
  }
  luaAssets.clear();
}

// ---- ResourceWebRequester --------------------------------------------------------------------------

std::shared_ptr<ResourceWebRequester> ResourceWebRequester::Get() {
  auto& pool = RequesterPool();
  if (!pool.items.empty()) {
    auto r = pool.items.front();
    pool.items.pop();
    return r;
  }
  auto r = std::make_shared<ResourceWebRequester>();
  r->Sequence = ++pool.sequence;
  return r;
}

void ResourceWebRequester::Recycle(std::shared_ptr<ResourceWebRequester> requester) {
  if (requester) RequesterPool().items.push(std::move(requester));
}

void ResourceWebRequester::ResetPoolForTests() { RequesterPool() = {}; }

// Only stores the parameters and drops the previous request; nothing is sent before Start.
void ResourceWebRequester::Init(std::string name, std::string u, std::shared_ptr<Engine::Net::DownloadHandlerBuffer> handler,
                                bool noCacheFlag) {
  assetbundleName = std::move(name);
  url = std::move(u);
  downloadHandler = std::move(handler);
  noCache = noCacheFlag;
  cerHandler = std::make_shared<MyCertificateHandler>();
  www.reset();
  isOver = false;
}

void ResourceWebRequester::Start() {
  www = Engine::Net::WebRequest::Get(url);
  www->useExpect100Continue = true;
  www->timeout = 300;
  if (downloadHandler) {
    www->downloadHandler = downloadHandler;
    www->SendWebRequest();
  }
}

// Joins transport errors and HTTP errors into one text. A finished reply with status 404 and no
// transport error gives "HTTP 404"; an empty result means no failure so far, not that the download
// is complete.
std::string ResourceWebRequester::RequestError() const {
  if (!www) return {};
  std::string e = www->error();
  // An HTTP error reply is a failure even if the transport left the text empty.
  if (e.empty() && www->isDone() && www->responseCode() >= 400) e = "HTTP " + std::to_string(www->responseCode());
  return e;
}

void ResourceWebRequester::Update() {
  if (isOver || !www) return;
  std::string e = RequestError();
  if (!e.empty()) {
    Engine::Debug::LogWarning(url + ":" + e);
    isOver = true;
    return;
  }
  // Without an error, the end is decided by the download handler and not by the request object.
  isOver = downloadHandler && downloadHandler->isDone();
}

float ResourceWebRequester::Progress() const {
  if (isOver) return 1.0f;
  return www ? www->downloadProgress() : 0.0f;
}

// Empty after any failure, so the body of an HTTP error page is not mistaken for the downloaded
// content. text() follows the same rule.
std::vector<std::uint8_t> ResourceWebRequester::bytes() const {
  if (!downloadHandler || !RequestError().empty()) return {};
  return downloadHandler->data();
}

std::string ResourceWebRequester::text() const {
  if (!downloadHandler || !RequestError().empty()) return {};
  return downloadHandler->text();
}

// Before Start there is no request, which is reported as an error. nullopt also covers a download
// that is still running, so check isOver first.
std::optional<std::string> ResourceWebRequester::error() const {
  if (!www) return std::string(" error");
  std::string e = RequestError();
  if (e.empty()) return std::nullopt;
  return e;
}

// Asset bundles are not available through this requester: every call throws.
std::shared_ptr<Engine::Assets::Asset> ResourceWebRequester::assetbundle() const {
  throw AA::InvalidCastError("Specified cast is not valid.");
}

// Puts the object back into the pool at once, so the caller must not use it afterwards.
// shared_from_this needs the requester to be owned by a shared_ptr, as those from Get are.
void ResourceWebRequester::Dispose() {
  www.reset();
  Recycle(shared_from_this());
}

}  // namespace Lumeko::Modules::Addressable
