/*
 * Downloads sub-packages one at a time and reports each stage to a script callback through one
 * shared record. DownloadVertify checks the network, GoOn fetches the package list if the module
 * is unknown, and DownloadDetail starts, queues or skips the module. The running batch reports
 * through the callbacks from GetDownloadParams, whose ending code picks an ending method. Success,
 * plain failure and timeout go on to the next queued module; suspension and lack of space empty
 * the queue. An ending must clear downingItem before DownloadNext, or the next module would only
 * be queued again.
 */
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/Download/SubAppDownloadManager.h"

#include <algorithm>
#include <filesystem>

#include "GameEngine/Framework/Packages/App/Info/AppUtil.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppData.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderAndroid.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderSingle.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/CacheModulesCtrl.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/DownloadErrorException.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppSysUtility.h"
#include "GameEngine/Framework/Scripts/Utilities/DataStatisticsUtilities.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"

namespace fs = std::filesystem;

namespace Lumeko::Modules::SubAppSys {

using App::AppUtil;
using App::BundleSubAppData;
using App::CacheModulesCtrl;
using Lumeko::SubAppSys::SubAppManageUtil;
using Lumeko::SubAppSys::SubAppSysUtility;
using App::SubAppSystem;
using Framework::Utilities::DataStatisticsUtilities;
namespace J = Native::HostJson;

namespace {

// An empty slot satisfies neither test, so OtherId is not the negation of SameId: with nothing
// downloading both are false. A record without an id counts as having an empty one.
bool SameId(const std::optional<App::SubAppModel>& item, const std::string& id) { return item && item->Id.value_or("") == id; }
bool OtherId(const std::optional<App::SubAppModel>& item, const std::string& id) { return item && item->Id.value_or("") != id; }

}  // namespace

SubAppDownloadManager::SubAppDownloadManager()
    : log_(Log::LogManager::GetTypeLogger("Lumeko.Modules.SubAppSys.SubAppDownloadManager")) {}

// Returns true even when the move fails, since MoveOldModuleToNewPath logs its exceptions and
// keeps them to itself.
bool SubAppDownloadManager::Init() {
  // Secure requests always validate the chain and host name (Engine::Net::HttpClient has no switch).
  MoveOldModuleToNewPath();
  return true;
}

// The old folder's existence marks the move as still to do. Folders move first, then the stored
// paths are rewritten, and the old folder goes last, so an exception on the way leaves it for the
// next Init to resume.
void SubAppDownloadManager::MoveOldModuleToNewPath() {
  const std::string oldPath = SubAppManageUtil::Combine(SubAppManageUtil::PersistantDataPath, SubAppManageUtil::OLD_SUB_APP_FOLDER_NAME);
  const std::string newPath = SubAppManageUtil::Combine(SubAppManageUtil::PersistantDataPath, SubAppManageUtil::SUB_APP_FOLDER_NAME);
  try {
    if (!fs::is_directory(oldPath)) return;
    fs::create_directories(newPath);
    for (const auto& e : fs::directory_iterator(oldPath)) {
      if (!e.is_directory()) continue;
      fs::path dest = fs::path(newPath) / e.path().filename();
      // A module already present in the new folder wins; its old copy is deleted with the old
      // folder below.
      if (!fs::exists(dest)) fs::rename(e.path(), dest);
    }
    std::string list = SubAppSysUtility::GetSharedPreferences(SubAppSysUtility::CHILD_PACKAGE_LIST, "[]");
    // The search resumes behind the inserted text. If the new path contains the old one, as
    // "/d/sub2" contains "/d/sub", searching from p again would find the replacement itself and
    // never end.
    for (auto p = list.find(oldPath); p != std::string::npos; p = list.find(oldPath, p + newPath.size()))
      list.replace(p, oldPath.size(), newPath);
    SubAppSysUtility::SetSharedPreferences(SubAppSysUtility::CHILD_PACKAGE_LIST, list);
    fs::remove_all(oldPath);
  } catch (const std::exception& e) {
    log_->Warn("MoveOldModuleToNewPath", e);
  }
}

// ---- the list ----

void SubAppDownloadManager::RequestAsyncForLua(std::string packageName, std::string resourceType, std::string version,
                                               std::function<void(bool)> callback) {
  // Kept as members because GoOn may request the list again later with the same values.
  PackageName = std::move(packageName);
  ResourceType = std::move(resourceType);
  Version = std::move(version);
  RequestAsync(std::move(callback)).Forget();
}

Engine::Async::Task<bool> SubAppDownloadManager::RequestAsync(std::function<void(bool)> callback) {
  // Keeps the manager alive while the coroutine is suspended; it must already be owned by a shared
  // pointer, or this throws.
  auto self = shared_from_this();
  bool ok = false;
  try {
    auto request = BundleSubAppData::RequestAsync(PackageName, ResourceType, Version);
    ok = co_await request;
  } catch (const std::exception& e) {
    // An exception counts as a failed request, so the callback still hears false and the awaiting
    // caller gets a result.
    log_->Warn("the sub-package list request failed", e);
    ok = false;
  }
  if (ok) {
    // Set on success only, so that after a failure GoOn requests the list again.
    IsRequestAsync = true;
    SubAppSysUtility::RecordTexts open;
    if (auto data = BundleSubAppData::ServerData) {
      for (const auto& app : data->SubApps) {
        std::string id = app.Id.value_or("");
        // Records of the modules that fail the check are gathered and written in one call, which
        // is skipped when there are none. The check runs without a toast because nobody asked for
        // these modules by name.
        if (!CheckMD5(id, false)) open.emplace_back(id, R"({"isOpen":"1"})");
      }
    }
    if (!open.empty()) SubAppSysUtility::SetSubModuleInfos(open);
  }
  // Called after the flag and the module records are in place, so the callback can start downloads
  // at once.
  if (callback) callback(ok);
  co_return ok;
}

std::optional<App::SubAppModel> SubAppDownloadManager::GetDownloadInfo(const std::string& moduleId) const {
  return BundleSubAppData::GetSubAppData(moduleId);
}

std::optional<std::string> SubAppDownloadManager::GetSubAppResourceRoot(const std::string& id) const {
  return SubAppSystem::GetSubAppResourceRoot(id);
}

void SubAppDownloadManager::DeleteCache(const std::string& moduleId) { SubAppSystem::DeleteTemp(moduleId); }

bool SubAppDownloadManager::CheckMD5(const std::string& moduleId, bool isToast) {
  return SubAppSystem::CheckMD5(moduleId, isToast);
}

// 0 is no network, 1 a network other than Wi-Fi, 2 Wi-Fi. OnStart stores the value in
// LastIntertStatus when a module begins.
std::int32_t SubAppDownloadManager::GetIntertStatus() {
  if (!AppUtil::IsNetEnabled()) return 0;
  return AppUtil::IsWifiEnabled() ? 2 : 1;
}

// ---- requests ----

void SubAppDownloadManager::DownloadVertify(const std::string& moduleId, bool vertifyOnQueue) {
  if (moduleId.empty()) return;
  // Remembered for OnVerifyAnswer, which may run much later. A refusal for a module taken from the
  // queue stops everything and empties the queue; a refusal for a direct request leaves the queue
  // as it is.
  isVertifyOnQueue = vertifyOnQueue;
  // Holds the module while its network check is pending: GetDownloadStatus reports it as 3, and
  // DownloadDetail queues other modules meanwhile. It stays empty when the list has no record of
  // the id.
  preDowningItem = GetDownloadInfo(moduleId);
  WifiVertify(moduleId);
}

void SubAppDownloadManager::WifiVertify(const std::string& moduleId) {
  log_->Info("WifiVertify begin: " + moduleId);
  // Refreshed first so that the two queries below answer for the present network.
  AppUtil::FreshNetworkType();
  bool wifi = AppUtil::IsWifiEnabled();
  bool mobile = AppUtil::IsMobileNet();
  if (!wifi && !mobile) {
    downLoadState->actionId = static_cast<std::int32_t>(DownLoadAction::Error);
    downLoadState->success = false;
    downLoadState->downloadArray = downloadQueue;
    downLoadState->moduleId = moduleId;
    TryLuaCallBack(moduleId);
    NoNetWork();
    preDowningItem.reset();
    return;
  }
  // Only mobile data without Wi-Fi needs the user's consent; with both present the download goes
  // on unasked. IsWifiVertify stays true while the question is open.
  if (mobile && !wifi) {
    tips_->StopTipAllSound();
    IsWifiVertify = true;
    // The answer can arrive after the manager is gone. A weak pointer lets it lapse then, instead
    // of keeping the manager alive for as long as the question stays open.
    std::weak_ptr<SubAppDownloadManager> weak = weak_from_this();
    SubAppSysUtility::ShowVerify(3, "0", [weak, moduleId](const std::string& answer) {
      if (auto self = weak.lock()) self->OnVerifyAnswer(moduleId, answer);
    });
    return;
  }
  GoOn(moduleId).Forget();
}

void SubAppDownloadManager::OnVerifyAnswer(const std::string& moduleId, const std::string& answer) {
  log_->Info("WifiVertify:" + moduleId);
  IsWifiVertify = false;
  downLoadState->actionId = static_cast<std::int32_t>(DownLoadAction::WifiVertify);
  // "1" is consent and any other answer a refusal; the script learns which from `success`, under
  // the same action id.
  downLoadState->success = answer == "1";
  downLoadState->downloadArray = downloadQueue;
  downLoadState->moduleId = moduleId;
  TryLuaCallBack(moduleId);
  preDowningItem.reset();
  if (answer == "1") GoOn(moduleId).Forget();
  else if (isVertifyOnQueue) StopDownload("");
}

// The id is taken by value because the coroutine can outlive the caller's string.
Engine::Async::Task<> SubAppDownloadManager::GoOn(std::string moduleId) {
  auto self = shared_from_this();
  if (GetDownloadInfo(moduleId)) {
    // Must be cleared before DownloadDetail, which would otherwise find this very module pending,
    // return 1 and start nothing.
    preDowningItem.reset();
    DownloadDetail(moduleId);
  } else if (!IsRequestAsync) {
    auto request = RequestAsync(nullptr);
    // Reached when the id is unknown and no list has been loaded yet. If a list is loaded and
    // still lacks the id, neither branch runs and nothing starts.
    bool ok = co_await request;
    preDowningItem.reset();
    if (ok) {
      DownloadDetail(moduleId);
    } else {
      downLoadState->actionId = static_cast<std::int32_t>(DownLoadAction::Error);
      downLoadState->success = false;
      downLoadState->moduleId = moduleId;
      TryLuaCallBack(moduleId);
      DownfailTip();
    }
  }
  preDowningItem.reset();
}

// Returns -1 for an empty or unknown id, 0 when another module is busy and this one can't be
// queued, 1 when it is downloading, 2 when queued and 3 when nothing needs fetching. While A
// downloads, asking for B gives 2, for B again 0 and for A 1.
std::int32_t SubAppDownloadManager::DownloadDetail(const std::string& moduleId) {
  if (moduleId.empty()) return -1;
  if (OtherId(downingItem, moduleId) || OtherId(preDowningItem, moduleId)) return AddToDownloadQueue(moduleId) ? 2 : 0;
  if (SameId(downingItem, moduleId) || SameId(preDowningItem, moduleId)) return 1;
  auto record = GetDownloadInfo(moduleId);
  if (!record) {
    log_->Info("信息位空");
    return -1;
  }
  // Start is sent before the check, so a module that needs no update sends Start and no Success.
  // The record's own moduleId is filled in only by DownloadModule, so at this point the callback's
  // first argument names the module.
  downLoadState->actionId = static_cast<std::int32_t>(DownLoadAction::Start);
  downLoadState->success = false;
  downLoadState->downloadArray = downloadQueue;
  TryLuaCallBack(moduleId);
  if (CheckMD5(moduleId, true)) {
    log_->Info("无需更新!");
    // This module may itself have come from the queue, so the next one has to be started here or
    // the queue would stand still.
    DownloadNext();
    return 3;
  }
  // Set before the cleanup, because RemoveFileDownload takes an empty id to mean the module in
  // downingItem: this deletes what an earlier attempt at the same module left behind.
  downingItem = record;
  RemoveFileDownload("");
  DownloadModule(moduleId);
  return 1;
}

void SubAppDownloadManager::DownloadModule(const std::string& moduleId) {
  downLoadState->moduleId = moduleId;
  DownloadModuleSilent(moduleId, GetDownloadParams(moduleId));
}

bool SubAppDownloadManager::StorageShort() const {
  double free = SubAppSysUtility::GetSDAvailableSizeByte();
  // A negative free size does not count as short, so the download goes ahead.
  return free >= 0 && free < kFreeSpaceBytes;
}

// Failures before the batch exists, such as no space (4) or no module folder (1), go through the
// same OnComplete as later ones, so each path reaches an ending. OnStart may be empty, but
// OnComplete is called unchecked and must be set.
void SubAppDownloadManager::DownloadModuleSilent(const std::string& moduleId, Parameter parameter) {
  if (parameter.OnStart) parameter.OnStart();
  if (StorageShort()) {
    parameter.OnComplete(4, "空间不足");
    return;
  }
  SubAppSysUtility::SetSubModuleInfo(moduleId, std::string(R"({"timestamp":"0"})"));
  auto detail = Download(moduleId, true);
  if (!detail) {
    parameter.OnComplete(1, "no module folder for " + moduleId);
    return;
  }
  // The lambda is stored in the detail itself; a strong pointer here would form a cycle and the
  // detail would never be freed.
  std::weak_ptr<Lumeko::SubAppSys::ISubAppDownloadDetail> weakDetail = detail;
  auto onComplete = parameter.OnComplete;
  detail->SetCallbacks(parameter.OnProgress, [weakDetail, onComplete](bool ok) {
    if (ok) {
      onComplete(0, "下载成功");
      return;
    }
    int code = 1;
    std::string message;
    // The batch says only that it failed, so the reason is read from its exception. Code 1 stands
    // for a general failure, or none recorded; a DownloadErrorException can turn it into 2 for
    // cancelled or 3 for timed out.
    if (auto d = weakDetail.lock(); d && d->Exception()) {
      auto failure = d->Exception();
      message = failure->what();
      if (auto* e = dynamic_cast<const DownLoad::DownloadErrorException*>(failure.get())) {
        message = e->Message();
        if (e->GetErrorType() == DownLoad::ErrorType::Cancelled) code = 2;
        else if (e->GetErrorType() == DownLoad::ErrorType::Timeout) code = 3;
      }
    }
    onComplete(code, message);
  });
  detail->SetSetpCallbacks(parameter.OnStartStep, parameter.OnCompleteStep);
  // Managed before it starts: a batch that ends at once already finds it, and a next module started
  // from its ending replaces it.
  downloadDetail = detail;
  detail->StartDownload().Forget();
}

SubAppDownloadManager::DetailPtr SubAppDownloadManager::Download(const std::string& moduleId, bool isNative) {
  auto root = GetSubAppResourceRoot(moduleId);
  if (!root) return nullptr;
  std::error_code ec;
  // A cached module is downloaded to its temporary root only when its normal folder already
  // exists; otherwise the files go straight to the normal one. The error_code overload makes an
  // unreadable path count as missing instead of throwing.
  if (auto cache = CacheModulesCtrl::GetCacheModule(moduleId); cache && fs::is_directory(*root, ec))
    root = cache->TempResourceRoot();
  std::shared_ptr<App::BundleSubAppDownloaderBase> detail;
  if (isNative) detail = std::make_shared<App::BundleSubAppDownloaderAndroid>(moduleId, *root);
  else detail = std::make_shared<App::BundleSubAppDownloaderSingle>(moduleId, *root);
  detail->TimeStep = timeStep_;
  // percentStep_ is in whole percent and the downloader takes a fraction, so 5 becomes 0.05.
  detail->PercentStep = static_cast<float>(percentStep_) / 100.0f;
  return detail;
}

// The callbacks hold the manager weakly and do nothing once it is gone, so a running batch doesn't
// prolong its life.
SubAppDownloadManager::Parameter SubAppDownloadManager::GetDownloadParams(const std::string& moduleId) {
  std::weak_ptr<SubAppDownloadManager> weak = weak_from_this();
  Parameter p;
  p.ModuleId = moduleId;
  p.OnStart = [weak] {
    if (auto self = weak.lock()) self->LastIntertStatus = GetIntertStatus();
  };
  p.OnProgress = [weak, moduleId](float f) {
    auto self = weak.lock();
    if (!self) return;
    self->downLoadState->actionId = static_cast<std::int32_t>(DownLoadAction::Progress);
    self->downLoadState->success = false;
    self->downLoadState->progress = f;
    // Progress carries an empty list in place of the queue, so a listener must not take it to mean
    // that nothing is waiting.
    self->downLoadState->downloadArray = std::vector<App::SubAppModel>{};
    self->TryLuaCallBack(moduleId);
  };
  p.OnStartStep = [weak, moduleId](const std::string& key) {
    auto self = weak.lock();
    if (!self) return;
    self->SendStep(true, key, moduleId);
    // Kept for SendFailed, because the ending of a batch does not say which resource it was on.
    self->currentResKey = key;
  };
  p.OnCompleteStep = [weak, moduleId](const std::string& key) {
    if (auto self = weak.lock()) self->SendStep(false, key, moduleId);
  };
  p.OnComplete = [weak, moduleId](int code, const std::string& message) {
    auto self = weak.lock();
    if (!self) return;
    // 0 is success, 1 failure, 2 cancelled, 3 timed out and 4 out of space. The first four come
    // from the batch's ending, 4 and the missing-folder case of 1 from DownloadModuleSilent.
    switch (code) {
      case 0: self->DownloadSuccess(moduleId); break;
      case 1:
        self->DownloadError(moduleId, 1);
        self->SendFailed(moduleId, message);
        break;
      case 2:
        self->DownloadError(moduleId, 2);
        self->SendFailed(moduleId, "取消下载");
        break;
      case 3:
        self->DownloadTimeout(moduleId);
        self->SendFailed(moduleId, "下载超时");
        break;
      case 4: self->DownloadUnEnough(moduleId); break;
      default: break;
    }
  };
  return p;
}

// ---- endings ----

void SubAppDownloadManager::DownloadSuccess(const std::string& moduleId) {
  std::string root = GetSubAppResourceRoot(moduleId).value_or("");
  log_->Info("下载成功!");
  auto record = GetDownloadInfo(moduleId);
  std::string name = record ? record->Name.value_or("") : "";
  SubAppSysUtility::SetSubModuleInfo(
      moduleId, J::Write(J::Object({{"name", J::String(name)},
                                    {"subpkgPath", J::String(root)},
                                    {"subsoundPath", J::String(root)},
                                    {"iconPath", J::String(SubAppManageUtil::Combine(root, "icon.png"))}})));
  // Cleared before the callback, so a script that asks for another module from its Success
  // notification starts it at once instead of queuing it.
  downloadDetail.reset();
  downingItem.reset();
  downLoadState->actionId = static_cast<std::int32_t>(DownLoadAction::Success);
  downLoadState->success = true;
  TryLuaCallBack(moduleId);
  // If the callback has already started a module, the entry popped here finds the manager busy and
  // DownloadDetail puts it at the back of the queue.
  DownloadNext();
}

void SubAppDownloadManager::DownloadError(const std::string& moduleId, int code) {
  downingItem.reset();
  // A cancellation was asked for, so it gets no failure tip.
  if (code != 0 && code != 2) DownfailTip();
  downLoadState->actionId = static_cast<std::int32_t>(DownLoadAction::Error);
  downLoadState->success = false;
  downLoadState->errorCode = code;
  TryLuaCallBack(moduleId);
  // With the network gone or changed, going on could fail again or use a connection the user
  // hasn't agreed to, so the whole queue is suspended. Passing true skips the no-network tip.
  if (GetIntertStatus() == 0 || IsChangeInternet()) {
    DownloadSuspend(moduleId, true);
  } else {
    // With downingItem already empty, this disposes the batch but deletes no temporary data,
    // unlike the timeout ending.
    StopCurrentDownload();
    DownloadNext();
  }
}

void SubAppDownloadManager::DownloadTimeout(const std::string& moduleId) {
  NoNetWork();
  // downingItem is still set here, so the module's temporary data is deleted along with the batch.
  StopCurrentDownload();
  downLoadState->actionId = static_cast<std::int32_t>(DownLoadAction::TimeOut);
  downLoadState->success = false;
  TryLuaCallBack(moduleId);
  DownloadNext();
}

void SubAppDownloadManager::DownloadSuspend(const std::string& moduleId, bool isJustSuspend) {
  log_->Info("下载中断!");
  if (!isJustSuspend) NoNetWork();
  // The snapshot must be taken before StopDownload clears the queue, so the script can see which
  // modules were waiting when it was dropped.
  downLoadState->downloadArray = downloadQueue;
  StopDownload(moduleId);
  downLoadState->actionId = static_cast<std::int32_t>(DownLoadAction::Suspend);
  downLoadState->success = false;
  TryLuaCallBack(moduleId);
}

void SubAppDownloadManager::DownloadUnEnough(const std::string& moduleId) {
  log_->Info("下载空间不足！");
  if (!IsSilentMode) Tip(tips_->UnEnoughSndPath(), tips_->UnEnoughWord());
  // The empty id means the current module: its temporary data goes, and the queue with it, since
  // the other modules would meet the same shortage.
  StopDownload("");
  downLoadState->actionId = static_cast<std::int32_t>(DownLoadAction::UnEnough);
  downLoadState->success = false;
  TryLuaCallBack(moduleId);
}

// ---- queue and stops ----

std::optional<App::SubAppModel> SubAppDownloadManager::PopDownloadQueue() {
  if (downloadQueue.empty()) return std::nullopt;
  auto first = downloadQueue.front();
  downloadQueue.erase(downloadQueue.begin());
  return first;
}

// The entry leaves the queue before it starts, and an empty queue ends the chain. When
// IsChangeInternet reports true, the module goes through the network check again, flagged as
// queued, so that a refusal stops the rest too.
void SubAppDownloadManager::DownloadNext() {
  auto next = PopDownloadQueue();
  if (!next) return;
  std::string id = next->Id.value_or("");
  if (IsChangeInternet()) DownloadVertify(id, true);
  else DownloadDetail(id);
}

void SubAppDownloadManager::CancelDownload() {
  // The local copy keeps the detail alive while Dispose runs, since its ending can come back and
  // reset downloadDetail.
  if (auto detail = downloadDetail) detail->Dispose();
}

void SubAppDownloadManager::StopCurrentDownload() {
  auto item = downingItem;
  auto detail = downloadDetail;
  // Both members are emptied before Dispose because its ending can start the next module; clearing
  // them afterwards would wipe that module's state.
  downingItem.reset();
  downloadDetail.reset();
  if (detail) detail->Dispose();  // its ending may start the next module, which stays managed
  // Deletes the stopped module's temporary data, unless disposing has led to the same module being
  // started again, whose new data must stay.
  if (item && !SameId(downingItem, item->Id.value_or(""))) DeleteCache(item->Id.value_or(""));
}

void SubAppDownloadManager::StopDownload(const std::string& moduleId) {
  // The order matters: an empty id is resolved through downingItem, so the cleanup comes before
  // the reset, and the queue is cleared before the cancellation so that an ending which calls
  // DownloadNext finds nothing to start.
  RemoveFileDownload(moduleId);
  downloadQueue.clear();
  CancelDownload();
  downloadDetail.reset();
  downingItem.reset();
}

void SubAppDownloadManager::RemoveFileDownload(const std::string& moduleId) {
  // An empty id stands for the module now downloading; with none, nothing is deleted.
  std::string id = moduleId.empty() ? (downingItem ? downingItem->Id.value_or("") : "") : moduleId;
  if (!id.empty()) DeleteCache(id);
}

// Returns false for a module already waiting and for one the list doesn't know. The record is
// copied to the back and PopDownloadQueue takes from the front, so modules run in the order they
// were added.
bool SubAppDownloadManager::AddToDownloadQueue(const std::string& moduleId) {
  bool queued = std::any_of(downloadQueue.begin(), downloadQueue.end(),
                            [&](const App::SubAppModel& m) { return m.Id.value_or("") == moduleId; });
  if (queued) return false;
  auto record = GetDownloadInfo(moduleId);
  if (!record) return false;
  downloadQueue.push_back(*record);
  return true;
}

// Reaches waiting modules only; the one being downloaded is ended by StopCurrentDownload or
// StopDownload.
bool SubAppDownloadManager::RemoveDownloadItem(const std::string& moduleId) {
  auto it = std::find_if(downloadQueue.begin(), downloadQueue.end(),
                         [&](const App::SubAppModel& m) { return m.Id.value_or("") == moduleId; });
  if (it == downloadQueue.end()) return false;
  downloadQueue.erase(it);
  return true;
}

// 1 is downloading, 2 waiting in the queue, 3 awaiting the network check and 0 none of these. The
// tests run in that order, so a module that is both queued and awaiting the check reports 2.
std::int32_t SubAppDownloadManager::GetDownloadStatus(const std::string& moduleId) const {
  if (SameId(downingItem, moduleId)) return 1;
  if (std::any_of(downloadQueue.begin(), downloadQueue.end(),
                  [&](const App::SubAppModel& m) { return m.Id.value_or("") == moduleId; }))
    return 2;
  if (SameId(preDowningItem, moduleId)) return 3;
  return 0;
}

// ---- tips ----

void SubAppDownloadManager::ShowToast(const std::string& text) {
  if (IsSilentMode) return;
  Native::NativeProtocol::ShowToast(text);
}

void SubAppDownloadManager::Tip(const std::string& voice, const std::string& text) {
  // The playing voice also limits the toast: repeated calls show neither until it has ended.
  // Silent mode holds back only the toast here, so a caller that wants no sound either tests
  // IsSilentMode first.
  if (tips_->IsSoundPlaying(voice)) return;
  ShowToast(text);
  tips_->PlayTipSound(voice);
}

void SubAppDownloadManager::NoNetWork() { Tip(tips_->NoNetWorkSndPath(), tips_->NoNetWorkWord()); }

void SubAppDownloadManager::DownloadingTip() { Tip(tips_->DownloadingSndPath(), tips_->DownloadingWord()); }

void SubAppDownloadManager::DownfailTip() {
  log_->Info("下载失败");
  if (IsSilentMode) return;
  Tip(tips_->DownloadFailSndPath(), tips_->DownloadFailWord());
}

// More than a query: when space is short and silent mode is off, it also shows the tip and plays
// its voice.
bool SubAppDownloadManager::IsUnEnough() {
  if (!StorageShort()) return false;
  if (!IsSilentMode) Tip(tips_->UnEnoughSndPath(), tips_->UnEnoughWord());
  return true;
}

// ---- notifications and statistics ----

void SubAppDownloadManager::TryLuaCallBack(const std::string& moduleId) {
  // The copies keep the callback and the record alive during the call, since the script may
  // register another callback or log out from within it.
  auto callback = luaCallBack;
  if (!callback) return;
  auto state = downLoadState;
  try {
    callback(moduleId, state);
  } catch (const std::exception& e) {
    // A failing script is logged and goes no further, so the steps after the notification, such as
    // starting the next module, still run.
    log_->Warn("download callback of " + moduleId + " failed", e);
  }
}

void SubAppDownloadManager::SendStep(bool started, const std::string& key, const std::string& moduleId) {
  // The key "base" is the package itself; any other key is counted as a voice pack.
  bool base = key == "base";
  if (started) {
    DataStatisticsUtilities::SendDataStatistics(
        base ? "1AFC685F-143D-956B-B0FD-2A9824ECDE01" : "12221981-9738-EB5A-2FEF-C5B7B11BCDAD",
        base ? "公共统计-超级app-子包开始下载" : "公共统计-超级app-语音包开始下载", Label(), moduleId);
  } else {
    DataStatisticsUtilities::SendDataStatistics(
        base ? "015CBAEA-1B28-D06F-703D-97776FA074D6" : "5892BAAC-D4F3-3B2E-2B07-532369AE7B33",
        base ? "公共统计-超级app-子包下载成功" : "公共统计-超级app-语音包下载成功", Label(), moduleId);
  }
}

void SubAppDownloadManager::SendFailed(const std::string& moduleId, const std::string& message) {
  // Uses the key of the step last started, which OnStartStep stored, to choose between the package
  // and voice-pack events.
  bool base = currentResKey == "base";
  DataStatisticsUtilities::SendDataStatistics(
      base ? "CCF94059-717D-D50F-CD50-A94FA8D1B496" : "9529EB8E-2D94-F7D9-F735-40DC95CB3946",
      base ? "公共统计-超级app-子包下载失败 " : "公共统计-超级app-语音包下载失败", moduleId, message);
}

// ---- module store forwards ----

void SubAppDownloadManager::OpenModule(const std::string& moduleId, const std::string& sceneName) {
  std::string root = GetSubAppResourceRoot(moduleId).value_or("");
  auto record = GetDownloadInfo(moduleId);
  // The record's scene goes before the caller's. sceneName is used only when there is no record at
  // all; a record without a scene gives an empty one.
  std::string scene = record ? record->Scene.value_or("") : sceneName;
  SubAppSysUtility::OpenCocosData({{"ident", moduleId},
                                   {"subpkgPath", root + "/" + moduleId},
                                   {"subsoundPath", root},
                                   {"scene", scene},
                                   {"first", "1"}});
}

void SubAppDownloadManager::AddCacheModules(const std::vector<std::string>& ids) { CacheModulesCtrl::AddCacheModules(ids); }

void SubAppDownloadManager::RemoveCacheModules(const std::vector<std::string>& ids) {
  CacheModulesCtrl::RemoveCacheModules(ids);
}

// Empty when the module has no cache entry; otherwise the data is what the entry's merge returns.
std::optional<App::BundlesSubAppDataCache> SubAppDownloadManager::GetCacheModuleData(const std::string& moduleId) {
  auto cache = CacheModulesCtrl::GetCacheModule(moduleId);
  if (!cache) return std::nullopt;
  return cache->GetMergeBundlesSubAppDat();
}

// Returns at once; the copying goes on by itself and its outcome isn't reported to the caller.
void SubAppDownloadManager::CheckCopyFromCacheAssetsAsync() { CacheModulesCtrl::CheckCopyFromCacheAssetsAsync().Forget(); }

}  // namespace Lumeko::Modules::SubAppSys
