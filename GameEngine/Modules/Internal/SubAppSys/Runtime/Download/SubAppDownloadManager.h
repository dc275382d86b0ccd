// The one object through which scripts fetch, check and install sub-app packages: the sub-package
// list, the network check (the host's verify dialog on mobile data), a first-in first-out queue, the
// free-space check, one host package downloader at a time, and every change as a call of the script
// callback with the shared DownLoadState. Tips and statistics go to the host.
//
// Invariants:
//  - At most one module is downloading (downingItem, downloadDetail); any number wait in the queue,
//    each id at most once; preDowningItem is the module whose check or dialog is under way.
//  - Every failure reaches the script as a notification, never as an exception: the callback is
//    guarded, host requests answer with failure values, a list request that fails (or fails to read)
//    is a false answer.
//  - Re-entered synchronously: disposing a running downloader completes it, so DownloadError and with
//    it DownloadNext may run inside a stop. StopCurrentDownload takes the running download out first,
//    so a next module started inside it stays the managed download.
//  - Main thread only; the list request and the verify answer resume on the main loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/App/SubAppSystem/Data/BundleSubAppDataModel.h"
#include "GameEngine/Framework/Packages/Log/Runtime/ILog.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/BundlesSubAppDataCache.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/ISubAppDownloadDetail.h"
#include "GameEngine/Framework/Scripts/Base/Singletons/Singleton.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/Download/DownLoadAction.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/Download/DownLoadState.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/Download/SubAppDownloadTips.h"
#include "Platform/Async/Task.h"

namespace Lumeko::Modules::SubAppSys {

class SubAppDownloadManager : public Framework::Base::Singleton::Singleton<SubAppDownloadManager>,
                              public std::enable_shared_from_this<SubAppDownloadManager> {
 public:
  using LuaCallback = std::function<void(const std::string& moduleId, const std::shared_ptr<DownLoadState>& state)>;
  using SubAppModel = App::SubAppModel;
  using DetailPtr = std::shared_ptr<Lumeko::SubAppSys::ISubAppDownloadDetail>;

  // The callbacks of one download.
  struct Parameter {
    std::string ModuleId;
    std::function<void()> OnStart;
    std::function<void(float)> OnProgress;
    std::function<void(int code, const std::string& message)> OnComplete;  // codes 0..4
    std::function<void(const std::string& key)> OnStartStep;
    std::function<void(const std::string& key)> OnCompleteStep;
  };

  static constexpr double kFreeSpaceBytes = 314572800;  // 300 MiB

  SubAppDownloadManager();

  // Moves the modules of the former download folder; always true.
  bool Init() override;
  // Drops the script callback only.
  void Dispose() override { LogoutCallback(); }
  void RegisterCallback(LuaCallback callback) { luaCallBack = std::move(callback); }
  void LogoutCallback() { luaCallBack = nullptr; }
  void RequestAsyncForLua(std::string packageName, std::string resourceType, std::string version,
                          std::function<void(bool)> callback);
  void DeleteCache(const std::string& moduleId);
  bool CheckMD5(const std::string& moduleId, bool isToast = true);
  void DownloadVertify(const std::string& moduleId, bool isVertifyOnQueue = false);
  std::int32_t DownloadDetail(const std::string& moduleId);
  bool IsDownloading() const { return downingItem.has_value(); }
  // 1 downloading, 2 queued, 3 waiting for its check or dialog, 0 otherwise.
  std::int32_t GetDownloadStatus(const std::string& moduleId) const;
  void StopCurrentDownload();
  void StopDownload(const std::string& moduleId = "");
  void RemoveFileDownload(const std::string& moduleId = "");
  bool AddToDownloadQueue(const std::string& moduleId);
  bool RemoveDownloadItem(const std::string& moduleId);
  void RemoveDownloadQueue() { downloadQueue.clear(); }
  void NoNetWork();
  bool IsUnEnough();
  void DownloadingTip();
  std::int32_t GetQueueLength() const { return static_cast<std::int32_t>(downloadQueue.size()); }
  void OpenModule(const std::string& moduleId, const std::string& sceneName);
  void AddCacheModules(const std::vector<std::string>& ids);
  void RemoveCacheModules(const std::vector<std::string>& ids);
  std::optional<App::BundlesSubAppDataCache> GetCacheModuleData(const std::string& moduleId);
  void CheckCopyFromCacheAssetsAsync();

  // Script-visible state.
  const std::shared_ptr<SubAppDownloadTips>& Tips() const { return tips_; }
  void SetTips(std::shared_ptr<SubAppDownloadTips> tips) { tips_ = std::move(tips); }
  const std::vector<SubAppModel>& DownloadQueue() const { return downloadQueue; }
  bool IsSilentMode = false;
  bool IsRequestAsync = false;
  std::int32_t LastIntertStatus = 0;
  DetailPtr downloadDetail;
  std::string currentResKey;
  bool IsWifiVertify = false;
  std::string PackageName;
  std::string ResourceType = "x2";
  std::string Version;

  std::int32_t percentStep() const { return percentStep_; }
  void SetPercentStep(std::int32_t v) {
    if (v >= 1 && v <= 99) percentStep_ = v;
  }
  std::int32_t timeStep() const { return timeStep_; }
  void SetTimeStep(std::int32_t v) {
    if (v > 0) timeStep_ = v;
  }
  const std::shared_ptr<DownLoadState>& State() const { return downLoadState; }
  const std::optional<SubAppModel>& DowningItem() const { return downingItem; }

  // Members the manager uses itself (reachable for tests).
  Engine::Async::Task<bool> RequestAsync(std::function<void(bool)> callback);
  DetailPtr Download(const std::string& moduleId, bool isNative);
  std::optional<SubAppModel> GetDownloadInfo(const std::string& moduleId) const;
  std::optional<std::string> GetSubAppResourceRoot(const std::string& id) const;
  void MoveOldModuleToNewPath();
  // Network kind now: 0 none, 1 mobile or other, 2 Wi-Fi.
  static std::int32_t GetIntertStatus();
  bool IsChangeInternet() const { return LastIntertStatus == 2 && GetIntertStatus() == 1; }

 private:
  void WifiVertify(const std::string& moduleId);
  void OnVerifyAnswer(const std::string& moduleId, const std::string& answer);
  Engine::Async::Task<> GoOn(std::string moduleId);
  void DownloadModule(const std::string& moduleId);
  Parameter GetDownloadParams(const std::string& moduleId);
  void DownloadModuleSilent(const std::string& moduleId, Parameter parameter);
  void CancelDownload();
  std::optional<SubAppModel> PopDownloadQueue();
  void DownloadNext();
  void DownloadTimeout(const std::string& moduleId);
  void DownloadSuspend(const std::string& moduleId, bool isJustSuspend);
  void DownloadUnEnough(const std::string& moduleId);
  void DownloadError(const std::string& moduleId, int code);
  void DownfailTip();
  void DownloadSuccess(const std::string& moduleId);
  void TryLuaCallBack(const std::string& moduleId);
  void ShowToast(const std::string& text);
  bool StorageShort() const;
  // The toast and voice of a tip, unless its voice is playing.
  void Tip(const std::string& voice, const std::string& text);
  void SendStep(bool started, const std::string& key, const std::string& moduleId);
  void SendFailed(const std::string& moduleId, const std::string& message);
  std::string Label() const { return IsSilentMode ? "JMXZ" : "SDXZ"; }

  LuaCallback luaCallBack;
  std::shared_ptr<DownLoadState> downLoadState = std::make_shared<DownLoadState>();
  bool isVertifyOnQueue = false;
  std::vector<SubAppModel> downloadQueue;
  std::optional<SubAppModel> preDowningItem;
  std::optional<SubAppModel> downingItem;
  std::shared_ptr<SubAppDownloadTips> tips_ = std::make_shared<SubAppDownloadTips>();
  std::int32_t percentStep_ = 1;
  std::int32_t timeStep_ = 100;
  std::shared_ptr<Log::ILog> log_;
};

}  // namespace Lumeko::Modules::SubAppSys
