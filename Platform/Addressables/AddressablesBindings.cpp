// The merge modes of multi-address loads and the handles of load operations.
#include "Platform/Addressables/AddressablesBindings.h"

#include <mutex>

#include "Platform/Addressables/Addressables.h"
#include "Platform/Addressables/AsyncOperationHandle.h"
#include "Platform/Assets/AssetsBindings.h"
#include "Platform/Lua/ClassBinder.h"

namespace Engine::Addressables {

// Exposes the merge modes and the untyped operation handle to scripts. The once flag makes
// repeated calls harmless, and the asset types go first because a handle's Result is one of them.
void RegisterAddressablesBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    Assets::RegisterAssetsBindings();
    // None and UseFirst are both 0, so scripts get the same mode under either name.
    Bind<MergeMode>("Engine.Addressables.MergeMode")
        .Value("None", MergeMode::None).Value("UseFirst", MergeMode::UseFirst)
        .Value("Union", MergeMode::Union).Value("Intersection", MergeMode::Intersection);
    // Acquire and Release are not bound here, so scripts can wait and read while native code
    // manages the references.
    Bind<AsyncOperationHandle>("Engine.ResourceManagement.AsyncOperationHandle")
        .Constructor<>()
        .Property("IsDone", &AsyncOperationHandle::IsDone)
        .Property("PercentComplete", &AsyncOperationHandle::PercentComplete)
        .Property("OperationException", &AsyncOperationHandle::OperationException)
        .Property("DebugName", &AsyncOperationHandle::DebugName)
        .Property("Result", &AsyncOperationHandle::Result)
        .Method("IsValid", &AsyncOperationHandle::IsValid)
        .Method("WaitForCompletion", &AsyncOperationHandle::WaitForCompletion);
  });
}

}  // namespace Engine::Addressables
