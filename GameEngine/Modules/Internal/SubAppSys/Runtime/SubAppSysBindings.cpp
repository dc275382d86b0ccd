// Script registration of SubAppInfo, SubAppSysUtility, ServerFileDownload and ServerInfoData, with the
// records their members take and give (DownloadItem, StorageInfo, StorageData).
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/SubAppSysBindings.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppData.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/SubAppInfo.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppSysUtility.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/ServerFileDownload.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/ServerInfoData.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Reflection/Registry.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::App {
// The sub-package list is reached by scripts through general access only.
LUMEKO_REFLECTABLE(BundleSubAppData);
LUMEKO_REFLECT(BundleSubAppData) {
  // Registered as a static class: scripts get its members but no instances.
  r.Name("Lumeko.App.BundleSubAppData").Kind(Engine::Reflection::TypeKind::StaticClass);
  // Only a getter is given, so scripts can read the flag but not set it; the lambda reads it anew
  // on each access.
  r.StaticProperty("HasData", [] { return BundleSubAppData::HasData; });
  r.StaticMethod("RequestForLua", &BundleSubAppData::RequestForLua).Names("action");
  r.StaticMethod("IsSubAppNeedBaner", &BundleSubAppData::IsSubAppNeedBaner).Names("subAppId");
  r.StaticMethod("ShowToast", &BundleSubAppData::ShowToast).Names("value");
}
}  // namespace Lumeko::App

namespace Lumeko::Modules::SubAppSys {

namespace {

using Lumeko::SubAppSys::StorageData;
using Lumeko::SubAppSys::StorageInfo;
using Lumeko::SubAppSys::SubAppInfo;
using Lumeko::SubAppSys::SubAppSysUtility;
using TextMap = std::map<std::string, std::string>;

// Copies the entries in ascending key order, as std::map walks them; the order in which the script
// wrote them is not kept.
SubAppSysUtility::RecordTexts Records(const TextMap& m) { return {m.begin(), m.end()}; }

}  // namespace

void RegisterSubAppSysBindings() {
  static std::once_flag once;
  // Later calls return without registering anything twice, and a call from another thread waits
  // until the first has finished. If the registration throws, the flag stays unset and the next
  // call tries again.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    // This class goes into the reflection registry and not through Bind like the classes below;
    // the lambda supplies the module's list of types.
    Engine::Reflection::Registry::AddModule("Lumeko.App.SubAppSystem",
                                            [] { return std::vector{Engine::Reflection::TypeOf<App::BundleSubAppData>()}; });

    // Values after a function are defaults for its last parameters, here and in the bindings
    // below: a script may call LoadModuleAsync with the module key alone and gets an empty entry
    // scene. CurrentModuleKey goes through a getter and a setter and may be set to none, while the
    // three static fields are bound directly to the variables, so a script's write is what
    // LoadModuleAsync and GetEntryScene's neighbours in C++ see next.
    Bind<SubAppInfo>("Lumeko.Modules.SubAppSys.SubAppInfo")
        .Constructor<>()
        .StaticMethod("GetCapture", &SubAppInfo::GetCapture)
        .StaticMethod("LoadModuleAsync", &SubAppInfo::LoadModuleAsync, std::string())
        .StaticMethod("GetEntryScene", &SubAppInfo::GetEntryScene, std::optional<std::string>())
        .StaticProperty("CurrentModuleKey", [] { return SubAppInfo::CurrentModuleKey; },
                        [](std::optional<std::string> v) { SubAppInfo::CurrentModuleKey = std::move(v); })
        .StaticField("EntryScene", &SubAppInfo::EntryScene)
        .StaticField("NextModuleKey", &SubAppInfo::NextModuleKey)
        .StaticField("ScreenTexture2D", &SubAppInfo::ScreenTexture2D);

    // A plain record that scripts can create and fill themselves; a field added to the struct
    // stays invisible to them until it is listed here.
    Bind<StorageInfo>("Lumeko.Modules.SubAppSys.StorageInfo")
        .Constructor<>()
        .Field("id", &StorageInfo::id).Field("name", &StorageInfo::name).Field("timestamp", &StorageInfo::timestamp)
        .Field("iconPath", &StorageInfo::iconPath).Field("subpkgPath", &StorageInfo::subpkgPath)
        .Field("subsoundPath", &StorageInfo::subsoundPath).Field("parent", &StorageInfo::parent)
        .Field("isOpen", &StorageInfo::isOpen);
    Bind<StorageData>("Lumeko.Modules.SubAppSys.StorageData")
        .Constructor<>()
        .Field("storageInfos", &StorageData::storageInfos);

    using U = SubAppSysUtility;
    // Members whose C++ types fit are bound directly. Those that take a callback or a text map go
    // through a lambda that converts the script's Delegate or TextMap to the type the utility
    // expects.
    Bind<U>("Lumeko.Modules.SubAppSys.SubAppSysUtility")
        .StaticMethod("ShowToast", &U::ShowToast, std::string())
        .StaticMethod("ShowVerify",
                      [](int kind, const std::string& place, Engine::Delegate<void(std::string)> callback) {
                        // The delegate is captured by value, because a reference to the parameter
                        // would dangle if the answer came after this call has returned.
                        U::ShowVerify(kind, place, [callback](const std::string& answer) {
                          // The default is an empty delegate, so a script that passes no callback
                          // simply does not get the answer.
                          if (callback) callback(answer);
                        });
                      },
                      3, std::string("0"), Engine::Delegate<void(std::string)>())
        .StaticMethod("GetAge4Umeng", &U::GetAge4Umeng)
        .StaticMethod("GetSDAvailableSizeByte", &U::GetSDAvailableSizeByte)
        .StaticMethod("SetSharedPreferences", &U::SetSharedPreferences, std::string())
        .StaticMethod("GetSharedPreferences", &U::GetSharedPreferences, std::string("{}"))
        .StaticMethod("SetSubModuleInfo", &U::SetSubModuleInfo, std::optional<std::string>())
        .StaticMethod("SetSubModuleInfos", [](const TextMap& infos) { return U::SetSubModuleInfos(Records(infos)); })
        .StaticMethod("MergeSubModuleInfo", &U::MergeSubModuleInfo)
        .StaticMethod("ModuleEnter", &U::ModuleEnter, std::optional<std::string>())
        .StaticMethod("ModuleExit", &U::ModuleExit, std::optional<std::string>())
        .StaticMethod("IsNeedCopyBuildInModule", &U::IsNeedCopyBuildInModule)
        .StaticMethod("CopyBuildInModule",
                      [](std::optional<std::string> id, Engine::Delegate<void(bool)> onComplete) {
                        // An omitted callback becomes an empty std::function, so that the utility
                        // can tell there is none; a wrapper around an empty delegate would look
                        // like a real callback. Both branches name the type because a lambda and
                        // an empty function have no common type for the conditional.
                        return U::CopyBuildInModule(std::move(id), onComplete ? std::function<void(bool)>([onComplete](bool r) {
                          onComplete(r);
                        })
                                                                              : std::function<void(bool)>());
                      },
                      std::optional<std::string>(), Engine::Delegate<void(bool)>())
        .StaticMethod("OpenCocosData", [](const TextMap& infos) { U::OpenCocosData({infos.begin(), infos.end()}); });

    // No constructor is registered, and Attach and Release are left out, so the web request stays
    // under the control of ServerFileDownload. The last three are properties without setters since
    // they are computed: from the request while it is attached, from the stored values afterwards.
    Bind<DownloadItem>("Lumeko.Modules.SubAppSys.DownloadItem")
        .Field("key", &DownloadItem::key)
        .Field("success", &DownloadItem::success)
        .Property("errorCode", &DownloadItem::errorCode)
        .Property("progress", &DownloadItem::progress)
        .Property("isDone", &DownloadItem::isDone);

    using Item = std::shared_ptr<DownloadItem>;
    // A script may also construct its own object. Each has its own Shared block, so its callback,
    // list and generation are separate from those of the singleton, while the save folder is the
    // same for all.
    Bind<ServerFileDownload>("Lumeko.Modules.SubAppSys.ServerFileDownload")
        .Constructor<>()
        .Method("RegisterCallback",
                [](ServerFileDownload& self, Engine::Delegate<void(std::string, Item)> callback) {
                  // Passing an empty delegate stores an empty Callback, which has the same effect
                  // as LogoutCallback; Finish and DownloadWebResource both test for it before
                  // calling. The wrapper holds its own copy of the delegate, since it is kept
                  // after this call for downloads that end later.
                  self.RegisterCallback(callback ? ServerFileDownload::Callback([callback](const std::string& url, const Item& item) {
                    callback(url, item);
                  })
                                                 : ServerFileDownload::Callback());
                })
        .Method("LogoutCallback", &ServerFileDownload::LogoutCallback)
        .Method("IsExist", &ServerFileDownload::IsExist)
        .Method("GetFilePath", &ServerFileDownload::GetFilePath)
        .Method("GetDownloadStatus", &ServerFileDownload::GetDownloadStatus)
        .Method("GetDownloadItems", &ServerFileDownload::GetDownloadItems)
        .Method("DownloadWebResource", &ServerFileDownload::DownloadWebResource, std::string())
        .Method("Dispose", &ServerFileDownload::Dispose)
        .Method("GetStringMD5", &ServerFileDownload::GetStringMD5)
        .StaticMethod("IsMatch", &ServerFileDownload::IsMatch)
        .Property("DownloadItems", &ServerFileDownload::DownloadItems, &ServerFileDownload::SetDownloadItems)
        .Property("SavePath", &ServerFileDownload::SavePath);

    // Only RequestAsync is offered; RequestForSuccess is not registered, so scripts receive the
    // result text through the callback and the task itself gives just the success flag.
    Bind<ServerInfoData>("Lumeko.Modules.SubAppSys.ServerInfoData")
        .StaticMethod("RequestAsync",
                      [](std::string url, std::optional<std::string> info, Engine::Delegate<void(bool, std::string)> callback) {
                        // The texts are moved into the task's own by-value parameters, so they
                        // stay valid while the request is awaited.
                        return ServerInfoData::RequestAsync(std::move(url), std::move(info),
                                                            callback ? ServerInfoData::Callback([callback](bool ok, const std::string& r) {
                                                              // Runs for failures too, then with false and "". As
                                                              // above, an omitted callback is passed on as an
                                                              // empty function, which RequestAsync skips.
                                                              callback(ok, r);
                                                            })
                                                                     : ServerInfoData::Callback());
                      },
                      std::optional<std::string>(), Engine::Delegate<void(bool, std::string)>());
  });
}

}  // namespace Lumeko::Modules::SubAppSys
