// Script registration of the download manager, its notification record and its tips.
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/Download/SubAppDownloadBindings.h"

#include <mutex>
#include <string>
#include <vector>

#include "GameEngine/Modules/Internal/SubAppSys/Runtime/Download/SubAppDownloadManager.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Reflection/Registry.h"

namespace Lumeko::Modules::SubAppSys {

void RegisterSubAppDownloadBindings() {
  static std::once_flag once;
  // Concurrent callers wait here until the first has finished. If the registration throws, the
  // flag stays unset and the next call tries again.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    using Engine::Reflection::TypeOf;
    // Reached by general access only.
    Engine::Reflection::Registry::AddModule("Lumeko.App.SubAppSystem.Download", [] {
      // These are the types scripts meet through the bound members: SubAppModel fills
      // DownLoadState.downloadArray, BundlesSubAppDataCache comes from GetCacheModuleData, and
      // ISubAppDownloadDetail is behind downloadDetail.
      return std::vector{TypeOf<App::SubAppModel>(), TypeOf<App::ResourceModel>(), TypeOf<App::KeyResourceModel>(),
                         TypeOf<App::SubPackageFunInfo>(), TypeOf<App::BundlesSubAppDataCache>(),
                         TypeOf<App::KeyHash>(), TypeOf<Lumeko::SubAppSys::ISubAppDownloadDetail>()};
    });

    // The members are bound as plain fields of the record the manager itself keeps, so a value a
    // script writes stays there until a notification that names the field overwrites it. A script
    // that wants to keep a notification has to copy the values out.
    Bind<DownLoadState>("Lumeko.Modules.SubAppSys.DownLoadState")
        .Constructor<>()
        .Method("Reset", &DownLoadState::Reset)
        .Field("actionId", &DownLoadState::actionId)
        .Field("downloadArray", &DownLoadState::downloadArray)
        .Field("errorCode", &DownLoadState::errorCode)
        .Field("message", &DownLoadState::message)
        .Field("moduleId", &DownLoadState::moduleId)
        .Field("progress", &DownLoadState::progress)
        .Field("success", &DownLoadState::success);

    using T = SubAppDownloadTips;
    // A member pointer carries no default arguments, so the value after it supplies the one for a
    // trailing parameter the script leaves out: `true` for StopTipSound, an empty string for the
    // path and word getters. It must be kept in step with the default in the C++ declaration.
    Bind<T>("Lumeko.Modules.SubAppSys.SubAppDownloadTips")
        .Method("PlayTipSound", &T::PlayTipSound)
        .Method("IsSoundPlaying", &T::IsSoundPlaying)
        .Method("IsSoundLock", &T::IsSoundLock)
        .Method("StopTipSound", &T::StopTipSound, true)
        .Method("StopTipAllSound", &T::StopTipAllSound)
        .Method("DownloadFailSndPath", &T::DownloadFailSndPath, std::string())
        .Method("NoNetWorkSndPath", &T::NoNetWorkSndPath, std::string())
        .Method("UnEnoughSndPath", &T::UnEnoughSndPath, std::string())
        .Method("DownloadingSndPath", &T::DownloadingSndPath, std::string())
        .Method("DownloadFailWord", &T::DownloadFailWord, std::string())
        .Method("NoNetWorkWord", &T::NoNetWorkWord, std::string())
        .Method("UnEnoughWord", &T::UnEnoughWord, std::string())
        .Method("DownloadingWord", &T::DownloadingWord, std::string())
        .Method("Dispose", &T::Dispose)
        .Property("SoundHandle", &T::SoundHandle, &T::SetSoundHandle)
        .Property("SoundHandles", &T::SoundHandles, &T::SetSoundHandles)
        .Field("SoundLocks", &T::SoundLocks);

    using M = SubAppDownloadManager;
    using Callback = Engine::Delegate<void(std::string, std::shared_ptr<DownLoadState>)>;
    // Scripts get the manager through Instance, as a shared pointer; the methods rely on that
    // ownership, since they call shared_from_this and weak_from_this. DownloadQueue has a getter
    // only, so the queue is changed through methods such as AddToDownloadQueue and
    // RemoveDownloadItem. PackageName, ResourceType and Version are open fields, and the next list
    // request uses whatever they hold.
    Bind<M>("Lumeko.Modules.SubAppSys.SubAppDownloadManager")
        .StaticProperty("Instance", [] { return M::InstancePtr(); })  // of its singleton base
        .Method("Init", &M::Init)
        .Method("RegisterCallback",
                [](M& m, Callback callback) {
                  // An empty delegate must become an empty LuaCallback. Wrapped in a lambda it
                  // would look set, and TryLuaCallBack's test for a missing callback would let the
                  // call through.
                  m.RegisterCallback(callback ? M::LuaCallback([callback](const std::string& id,
                                                                          const std::shared_ptr<DownLoadState>& s) {
                    // Hands over the shared pointer, not a copy of the record, so a script that
                    // keeps it sees later notifications change it.
                    callback(id, s);
                  })
                                              : M::LuaCallback());
                })
        .Method("LogoutCallback", &M::LogoutCallback)
        .Method("RequestAsyncForLua",
                [](M& m, std::string packageName, std::string resourceType, std::string version,
                   Engine::Delegate<void(bool)> callback) {
                  // The same care as for RegisterCallback: RequestAsync tests its callback before
                  // calling it, so an empty delegate turns into an empty function. The lambda
                  // copies the delegate because the list request can end long after this call has
                  // returned.
                  m.RequestAsyncForLua(std::move(packageName), std::move(resourceType), std::move(version),
                                       callback ? std::function<void(bool)>([callback](bool ok) { callback(ok); })
                                                : std::function<void(bool)>());
                },
                Engine::Delegate<void(bool)>())
        .Method("DeleteCache", &M::DeleteCache)
        .Method("CheckMD5", &M::CheckMD5, true)
        .Method("DownloadVertify", &M::DownloadVertify, false)
        .Method("DownloadDetail", &M::DownloadDetail)
        .Method("IsDownloading", &M::IsDownloading)
        .Method("GetDownloadStatus", &M::GetDownloadStatus)
        .Method("StopCurrentDownload", &M::StopCurrentDownload)
        .Method("StopDownload", &M::StopDownload, std::string())
        .Method("RemoveFileDownload", &M::RemoveFileDownload, std::string())
        .Method("AddToDownloadQueue", &M::AddToDownloadQueue)
        .Method("RemoveDownloadItem", &M::RemoveDownloadItem)
        .Method("RemoveDownloadQueue", &M::RemoveDownloadQueue)
        .Method("NoNetWork", &M::NoNetWork)
        .Method("IsUnEnough", &M::IsUnEnough)
        .Method("DownloadingTip", &M::DownloadingTip)
        .Method("GetQueueLength", &M::GetQueueLength)
        .Method("OpenModule", &M::OpenModule)
        .Method("AddCacheModules", &M::AddCacheModules)
        .Method("RemoveCacheModules", &M::RemoveCacheModules)
        .Method("GetCacheModuleData", &M::GetCacheModuleData)
        .Method("CheckCopyFromCacheAssetsAsync", &M::CheckCopyFromCacheAssetsAsync)
        .Field("currentResKey", &M::currentResKey)
        .Field("downloadDetail", &M::downloadDetail)
        .Property("DownloadQueue", [](const M& m) { return m.DownloadQueue(); })
        .Field("IsRequestAsync", &M::IsRequestAsync)
        .Field("IsSilentMode", &M::IsSilentMode)
        .Field("IsWifiVertify", &M::IsWifiVertify)
        .Field("LastIntertStatus", &M::LastIntertStatus)
        .Field("PackageName", &M::PackageName)
        .Field("ResourceType", &M::ResourceType)
        .Property("SubAppDownloadTips", &M::Tips, &M::SetTips)
        .Field("Version", &M::Version);
  });
}

}  // namespace Lumeko::Modules::SubAppSys
