// Script registration of the asset access types: the tracked asset manager, the per-frame loading service
// and its loaders, with the asset and handle types they hand to scripts.
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressableBindings.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AysncLoaderManger.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/ResourceAsyncOperation.h"
#include "Platform/Assets/TextAsset.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Lua/ClassBinder.h"

namespace Lumeko::Modules::Addressable {

namespace {
using AM = AddressablesManager;
using Engine::Assets::AssetKind;
using AssetPtr = std::shared_ptr<Engine::Assets::Asset>;
using Loaded = Engine::Delegate<void(AssetPtr)>;

// Adapts a script delegate to the std::function the manager takes. The delegate is captured by
// value, so the wrapper carries its own copy and an asynchronous load can still call it after the
// script call has returned. An empty delegate is skipped for each asset instead of being called.
std::function<void(const AssetPtr&)> FromScript(Loaded f) {
  return [f](const AssetPtr& a) { if (f) f(a); };
}
}  // namespace

// Binds the types in one pass, with each base class ahead of the types that name it in Base<>;
// keep that order when adding a type. call_once makes a concurrent second caller wait until the
// first has finished, and if the lambda throws, the flag stays unset so that a later call runs it
// again.
void RegisterAddressableBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    namespace EA = Engine::Addressables;
    namespace SM = Engine::SceneManagement;
    // The lifetime decides which bulk unload reaches an entry: Follow entries go once their scene
    // is no longer the active one, while UnloadAssets takes whichever value it is given. The
    // manager's load functions below fall back to Follow.
    Bind<LoadType>("Lumeko.Modules.Addressable.LoadType")
        .Value("Follow", LoadType::Follow).Value("Manual", LoadType::Manual).Value("Global", LoadType::Global);
    // Values after a callable are the defaults of its last parameters: LoadAsset has one, so the
    // lifetime may be left out but the kind may not, and LoadSceneAsync has three (Single, true,
    // 100). A function pointer carries no C++ default arguments, so a default changed in the
    // manager's header must be changed here as well. For LoadAssetAsync the lambda also picks the
    // untyped overload over the template.
    Bind<AM>("Lumeko.Modules.Addressable.AddressablesManager")
        .StaticMethod("Initialize", &AM::Initialize)
        .StaticMethod("ClearUp", &AM::ClearUp)
        .StaticMethod("UnloadFollowSceneAssets", &AM::UnloadFollowSceneAssets)
        .StaticMethod("UnloadManualAssets", &AM::UnloadManualAssets)
        .StaticMethod("UnloadAssets", &AM::UnloadAssets)
        .StaticMethod("UnloadAllAsset", &AM::UnloadAllAsset)
        .StaticMethod("UnLoadAsset", &AM::UnLoadAsset)
        .StaticMethod("UnLoadAssets", &AM::UnLoadAssets)
        .StaticMethod("LoadAsset", [](const std::string& a, AssetKind k, LoadType l) { return AM::LoadAsset(a, k, l); },
                      LoadType::Follow)
        .StaticMethod("LoadAssetAsync",
                      [](const std::string& a, AssetKind k, LoadType l) { return AM::LoadAssetAsync(a, k, l); },
                      LoadType::Follow)
        .StaticMethod("LoadAssets",
                      [](const std::vector<std::string>& a, Loaded cb, AssetKind k, EA::MergeMode m, LoadType l) {
                        // The result is an optional list: no value means the load did not succeed,
                        // which differs from a list with no assets in it.
                        return AM::LoadAssets(a, FromScript(cb), k, m, l);
                      },
                      EA::MergeMode::Intersection, LoadType::Follow)
        .StaticMethod("LoadAssetsAsync",
                      [](const std::vector<std::string>& a, Loaded cb, AssetKind k, EA::MergeMode m, LoadType l) {
                        // Returns the handle at once; the wrapped callback travels with the load
                        // and may run after this call.
                        return AM::LoadAssetsAsync(a, FromScript(cb), k, m, l);
                      },
                      EA::MergeMode::Intersection, LoadType::Follow)
        .StaticMethod("LoadSceneAsync", &AM::LoadSceneAsync, SM::LoadSceneMode::Single, true, 100)
        .StaticMethod("GetAllAsyncOperationHandles", &AM::GetAllAsyncOperationHandles)
        .StaticMethod("ReleaseAsyncOperationHandles", &AM::ReleaseAsyncOperationHandles)
        .StaticMethod("GetSprite", &AM::GetSprite);

    // State is reachable both as a method and as a property, under names that differ only in the
    // case of the first letter, so IsDone and isDone are separate script members and both must
    // stay.
    Bind<ResourceAsyncOperation>("Lumeko.Modules.Addressable.AsyncLoader.ResourceAsyncOperation")
        .Method("IsDone", &ResourceAsyncOperation::IsDone)
        .Method("Progress", &ResourceAsyncOperation::Progress)
        .Method("Update", &ResourceAsyncOperation::Update)
        .Method("Dispose", &ResourceAsyncOperation::Dispose)
        .Property("isDone", &ResourceAsyncOperation::isDone)
        .Property("progress", &ResourceAsyncOperation::progress);
    // The same field is read by the loading service's Update, which puts a non-null asset into its
    // cache when the loader finishes.
    Bind<BaseAssetAsyncLoader>("Lumeko.Modules.Addressable.AsyncLoader.BaseAssetAsyncLoader")
        .Base<ResourceAsyncOperation>()
        .Field("asset", &BaseAssetAsyncLoader::asset);
    // The three properties go through lambdas that return by value, so scripts get a copy of each
    // field and cannot alter the loader through it.
    Bind<AddressablesAsyncLoader>("Lumeko.Modules.Addressable.AsyncLoader.AddressablesAsyncLoader")
        .Base<BaseAssetAsyncLoader>()
        .Method("Init", &AddressablesAsyncLoader::Init)
        .StaticMethod("Get", &AddressablesAsyncLoader::Get)
        .StaticMethod("Recycle", &AddressablesAsyncLoader::Recycle)
        .Property("AddressPath", [](const AddressablesAsyncLoader& l) { return l.AddressPath; })
        .Property("AssetType", [](const AddressablesAsyncLoader& l) { return l.AssetType; })
        .Property("Sequence", [](const AddressablesAsyncLoader& l) { return l.Sequence; });
    // Adds no members of its own: the loaded texts are not bound here, and scripts fetch them by
    // address with GetLuaCache after the service has merged the finished batch.
    Bind<LuaAsyncLoader>("Lumeko.Modules.Addressable.AsyncLoader.LuaAsyncLoader").Base<BaseAssetAsyncLoader>();
    Bind<ResourceWebRequester>("Lumeko.Modules.Addressable.AsyncLoader.ResourceWebRequester")
        .Base<ResourceAsyncOperation>()
        .Method("Init", [](ResourceWebRequester& r, std::string name, std::string url, bool noCache) {
          // Scripts cannot pass a download handler, so Init gets a null one here, whereas
          // DownloadWebResourceAsync supplies a buffer handler itself.
          r.Init(std::move(name), std::move(url), nullptr, noCache);
        })
        .Method("Start", &ResourceWebRequester::Start)
        .StaticMethod("Get", &ResourceWebRequester::Get)
        .StaticMethod("Recycle", &ResourceWebRequester::Recycle)
        .Property("assetbundle", &ResourceWebRequester::assetbundle)
        .Property("assetbundleName", [](const ResourceWebRequester& r) { return r.assetbundleName; })
        .Property("bytes", [](const ResourceWebRequester& r) { return r.text(); })  // the body as script text
        .Property("error", &ResourceWebRequester::error)
        .Property("noCache", [](const ResourceWebRequester& r) { return r.noCache; })
        .Property("Sequence", [](const ResourceWebRequester& r) { return r.Sequence; })
        .Property("text", &ResourceWebRequester::text)
        .Property("url", [](const ResourceWebRequester& r) { return r.url; });

    using LM = AysncLoaderManger;
    // Instance is looked up on each access, not captured at registration. Initialize and Cleanup
    // return tasks that scripts do not await: Forget lets them run on detached, so Cleanup may
    // still be waiting for running work when the script call returns, and the cache is emptied
    // only later.
    Bind<LM>("Lumeko.Modules.Addressable.AsyncLoader.AysncLoaderManger")
        .StaticProperty("Instance", [] { return LM::InstancePtr(); })
        .Method("Init", &LM::Init)
        .Method("Initialize", [](LM& m) { m.Initialize().Forget(); })
        .Method("Cleanup", [](LM& m) { m.Cleanup().Forget(); })
        .Method("ClearAssetsCache", &LM::ClearAssetsCache)
        .Method("ReleaseAsset", &LM::ReleaseAsset)
        .Method("LoadLuaAsync", &LM::LoadLuaAsync)
        .Method("AddLuaCache", &LM::AddLuaCache)
        .Method("GetLuaCache", &LM::GetLuaCache)
        .Method("ReleaseLuas", &LM::ReleaseLuas)
        .Method("IsAssetLoaded", &LM::IsAssetLoaded)
        .StaticMethod("AddIgnoreModules", &LM::AddIgnoreModules)
        .StaticMethod("SetIgnoreModules", &LM::SetIgnoreModules)
        .Method("ClearCahingPre", &LM::ClearCahingPre)
        .Method("ClearAssetsCacheExcludeLua", &LM::ClearAssetsCacheExcludeLua)
        .Method("LoadAssetAsync", &LM::LoadAssetAsync)
        .Method("DownloadWebResourceAsync", &LM::DownloadWebResourceAsync)
        .Method("LoadAssetsAsync", &LM::LoadAssetsAsync)
        .Method("Dispose", [](LM& m) { m.Dispose(); })
        .StaticField("ignoreClearModules", &LM::ignoreClearModules)
        .Property("IsProsessRunning", &LM::IsProsessRunning);
  });
}

}  // namespace Lumeko::Modules::Addressable
