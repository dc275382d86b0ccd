/*
 * Fetches server files by address, writes them below one folder of the temporary cache and reports
 * each end to a callback. DownloadWebResource starts one coroutine per address; it lists a
 * DownloadItem, polls the web request once a frame, writes the bytes and ends in Shared::Finish,
 * which unlists the item, calls back and releases the request. The list, the callback and a
 * generation number sit in a Shared block that the object and its coroutines own together, so a
 * running download does not depend on the object's lifetime.
 */
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/ServerFileDownload.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Scripts/Base/Extensions/StringExtensions.h"
#include "GameEngine/Framework/Scripts/Base/Tools/CoroutineTool.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AysncLoaderManger.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeHelper.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/Routine.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Files/SafePath.h"

namespace Lumeko::Modules::SubAppSys {

namespace fs = std::filesystem;
using Addressable::AysncLoaderManger;
using Addressable::ResourceWebRequester;

namespace {

std::shared_ptr<Log::ILog> Logger() { return Log::LogManager::GetTypeLogger("Lumeko.Modules.SubAppSys.ServerFileDownload"); }

// The last segment of an address's path, without its trailing "/".
std::string LastSegment(const std::string& url) {
  std::size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  // The search starts behind "://", whose slashes would otherwise be taken for the start of the
  // path. An address with a host alone has no segment and gives "".
  std::size_t pathStart = url.find('/', start);
  if (pathStart == std::string::npos) return "";
  // Query and fragment are cut off first, so a "/" inside them cannot pass for a path separator.
  // Without either, the count is npos less the start, still far too large, and substr stops at the
  // end of the text.
  std::string path = url.substr(pathStart, url.find_first_of("?#", pathStart) - pathStart);
  while (!path.empty() && path.back() == '/') path.pop_back();
  // The path "/a/b.zip/" gives "b.zip". A path of slashes alone is empty by now; npos + 1 wraps to
  // 0 and the result is "".
  return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

std::optional<std::string> DownloadItem::errorCode() const { return request_ ? request_->error() : error_; }
float DownloadItem::progress() const { return request_ ? request_->Progress() : progress_; }
bool DownloadItem::isDone() const { return request_ ? request_->IsDone() : done_; }

void DownloadItem::Release() {
  // A second call finds no request and leaves the stored values alone.
  if (!request_) return;
  error_ = request_->error();
  progress_ = request_->Progress();
  done_ = request_->IsDone();
  // The member is emptied before Dispose runs, so the accessors already answer from the copies and
  // no longer touch a request that is being given back.
  auto request = std::move(request_);
  request->Dispose();
}

// Held by shared_ptr in the ServerFileDownload and in each running Download coroutine, so it lives
// until the last of them ends.
struct ServerFileDownload::Shared {
  std::vector<std::shared_ptr<DownloadItem>> items;
  Callback callback;
  std::uint64_t generation = 0;  // Dispose starts a new one: downloads of an older one report to nobody

  void Finish(const std::string& url, const std::shared_ptr<DownloadItem>& item, std::uint64_t startedIn) {
    // Unlisted before the callback runs, so a callback that asks for the same address again starts
    // a new download instead of being handed this finished one. After Dispose the item is no
    // longer listed and nothing is removed.
    items.erase(std::remove(items.begin(), items.end(), item), items.end());
    // A download started in generation 0 finds 1 after a Dispose and stays silent, even if a new
    // callback was registered since. The callback is copied because it may register another or log
    // itself out while it runs.
    Callback cb = startedIn == generation ? callback : nullptr;
    try {
      if (cb) cb(url, item);
    } catch (const std::exception& e) {
      Logger()->Error("the server file callback failed", e);
    }
    // Comes after the callback, which can thus still read the live request through the item, and
    // runs also when the callback threw or there was none.
    item->Release();
  }
};

namespace {

Engine::Routine Download(std::shared_ptr<ServerFileDownload::Shared> shared, std::string url, std::string target,
                         std::uint64_t generation);

}  // namespace

ServerFileDownload::ServerFileDownload() : shared_(std::make_shared<Shared>()) {}

void ServerFileDownload::RegisterCallback(Callback callback) { shared_->callback = std::move(callback); }
void ServerFileDownload::LogoutCallback() { shared_->callback = nullptr; }

bool ServerFileDownload::IsMatch(const std::string& expression, const std::optional<std::string>& str) {
  return Native::NativeHelper::IsMatch(expression, str);
}

std::string ServerFileDownload::SavePath() const {
  return (fs::path(Engine::Application::temporaryCachePath()) / FOLDER_NAME).string();
}

std::string ServerFileDownload::GetFilePath(const std::string& fileName) const {
  std::string name = Native::NativeHelper::IsURL(fileName) ? LastSegment(fileName) : fileName;
  // JoinInside gives no path for a name that would leave the folder. The "" returned then means
  // "no file" to the callers: IsExist answers false and Download fails without writing.
  auto path = Engine::Files::JoinInside(SavePath(), name);
  if (!path) {
    Logger()->Warn("not a file name below " + SavePath() + ": \"" + name + "\"");
    return "";
  }
  return path->string();
}

bool ServerFileDownload::IsExist(const std::string& url) const {
  std::string path = GetFilePath(url);
  // The error_code overload turns a file system error into "not there" instead of an exception.
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// True means that no download of this address is running, which includes an address never asked
// for; it does not tell whether the file exists.
bool ServerFileDownload::GetDownloadStatus(const std::string& url) const { return GetDownloadItems(url) == nullptr; }

std::shared_ptr<DownloadItem> ServerFileDownload::GetDownloadItems(const std::string& url) const {
  for (const auto& item : shared_->items)
    if (item && item->key == url) return item;
  return nullptr;
}

void ServerFileDownload::DownloadWebResource(const std::string& url, const std::string& fileName) {
  // The running item is reported at once, unfinished, and `fileName` is ignored: the file goes
  // where the first request put it. The callback runs again when the download ends.
  if (auto running = GetDownloadItems(url)) {
    if (shared_->callback) shared_->callback(url, running);
    return;
  }
  std::string target = GetFilePath(fileName.empty() ? url : fileName);
  Logger()->Debug("StartDownload : " + url);
  auto* runner = Framework::Base::Tools::CoroutineTool::Instance();
  runner->StartCoroutine(Download(shared_, url, std::move(target), shared_->generation));
}

namespace {

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references to the caller's strings would dangle after the first yield.
Engine::Routine Download(std::shared_ptr<ServerFileDownload::Shared> shared, std::string url, std::string target,
                         std::uint64_t generation) {
  auto request = AysncLoaderManger::Instance().DownloadWebResourceAsync(url);
  auto item = std::make_shared<DownloadItem>();
  item->key = url;
  item->Attach(request);
  // Listed before the first yield, so a request for the same address in a later frame finds it.
  shared->items.push_back(item);
  while (!request->IsDone()) co_yield Engine::Wait::NextFrame;
  if (!request->error()) {
    try {
      // Thrown into the handler below, so a refused name ends like a failed write: logged,
      // `success` still false, and Finish still called.
      if (target.empty()) throw std::runtime_error("no file name below the server files folder");
      // The name may itself contain folders, and the server files folder may not exist yet.
      fs::create_directories(fs::path(target).parent_path());
      auto bytes = request->bytes();
      Engine::Files::ReplaceFile(target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      Logger()->Debug("SavePath : " + target);
      // Set only once the file is in place; a failed request or an exception above leaves it
      // false.
      item->success = true;
    } catch (const std::exception& e) {
      Logger()->Error("server file " + url + " not written", e);
    }
  }
  shared->Finish(url, item, generation);
}

}  // namespace

// Running coroutines are not stopped: they still write their files, but the raised generation
// keeps Finish from reporting them.
void ServerFileDownload::Dispose() {
  shared_->callback = nullptr;
  shared_->items.clear();
  ++shared_->generation;
}

std::optional<std::string> ServerFileDownload::GetStringMD5(const std::optional<std::string>& value) const {
  return Framework::Extensions::StringExtensions::ToMD5(value, false);
}

const std::vector<std::shared_ptr<DownloadItem>>& ServerFileDownload::DownloadItems() const { return shared_->items; }
void ServerFileDownload::SetDownloadItems(std::vector<std::shared_ptr<DownloadItem>> items) { shared_->items = std::move(items); }

}  // namespace Lumeko::Modules::SubAppSys
