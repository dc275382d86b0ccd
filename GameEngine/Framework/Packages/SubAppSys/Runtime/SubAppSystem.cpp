/*
 * Keeps the loaded sub-apps, the current one and the three pluggable slots in a single static
 * State. A launch goes from the loader into the list and then through the sub-app's own startup;
 * an unload goes through the preloader's release and then out of the list. Configure has to
 * install a loader before anything is created, whereas a missing preloader just skips the release
 * step. The current sub-app is a separate slot, which TrySwitch sets and unloading does not touch.
 */
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"

#include <algorithm>
#include <stdexcept>

#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"

namespace Lumeko::App {

namespace {
struct State {
  SubAppSystem::IOCShell shell;
  std::vector<std::shared_ptr<SubApp>> loaded;
  std::shared_ptr<SubApp> current;
};
// The state is built on first use, so other static initialisers may call in without depending on
// initialisation order.
State& S() {
  static State s;
  return s;
}
std::shared_ptr<Log::ILog> Logger() { return Log::LogManager::GetTypeLogger("Lumeko.SubAppSys.SubAppSystem"); }
void RemoveFromList(const std::shared_ptr<SubApp>& subApp) {
  auto& l = S().loaded;
  if (auto it = std::find(l.begin(), l.end(), subApp); it != l.end()) l.erase(it);
}
}  // namespace

void SubAppSystem::Configure(const std::function<void(IOCShell&)>& action) {
  if (action) action(S().shell);
}
SubAppSystem::IOCShell& SubAppSystem::Shell() { return S().shell; }

ISubAppLoader& SubAppSystem::Loader() {
  if (!S().shell.subAppLoader) throw std::runtime_error("请提前设置好SubAppLoader");
  return *S().shell.subAppLoader;
}
std::shared_ptr<ISubAppManager> SubAppSystem::Manager() { return S().shell.subAppManager; }

const std::vector<std::shared_ptr<SubApp>>& SubAppSystem::LoadedSubApps() { return S().loaded; }
std::shared_ptr<SubApp> SubAppSystem::CurrentSubApp() { return S().current; }
void SubAppSystem::SetCurrentSubApp(std::shared_ptr<SubApp> subApp) { S().current = std::move(subApp); }

std::shared_ptr<SubApp> SubAppSystem::GetSubApp(const std::string& id) {
  for (const auto& s : S().loaded)
    if (s->Id == id) return s;
  return nullptr;
}

Engine::Async::Task<std::shared_ptr<SubApp>> SubAppSystem::CreateAsync(std::string id, SubAppLaunchMode mode) {
  ISubAppLoader& loader = Loader();
  std::shared_ptr<SubApp> subApp;
  if (loader.IsAsyncLoader()) subApp = co_await loader.LoadAsync(id, mode);
  else subApp = loader.Load(id, mode);
  // A loader result of null is returned but not listed. Ids are not checked for duplicates: a
  // second load of the same id is appended too, and GetSubApp keeps finding the earlier one.
  if (subApp) S().loaded.push_back(subApp);
  co_return subApp;
}

Engine::Async::Task<std::shared_ptr<SubApp>> SubAppSystem::LaunchAsync(std::string id, SubAppLaunchMode mode) {
  std::shared_ptr<SubApp> subApp = co_await CreateAsync(id, mode);
  if (!subApp) co_return nullptr;
  co_await subApp->StartupAsync();
  co_return subApp;
}

void SubAppSystem::Launch(const std::string& id, SubAppLaunchMode mode) {
  // The id and mode are parameters rather than captures: a coroutine copies its parameters into
  // its frame, while captures would die with the temporary lambda at the end of this statement.
  // Nobody awaits the task, so a failure is logged inside it.
  [](std::string id, SubAppLaunchMode mode) -> Engine::Async::Task<> {
    try {
      co_await LaunchAsync(id, mode);
    } catch (const std::exception& e) {
      Logger()->Error("Launch " + id, e);
    }
  }(id, mode).Forget();
}

Engine::Async::Task<bool> SubAppSystem::UnloadAsync(std::string id) {
  std::shared_ptr<SubApp> subApp = GetSubApp(id);
  if (!subApp) co_return false;
  co_await UnloadAsync(subApp);
  co_return true;
}

Engine::Async::Task<> SubAppSystem::UnloadAsync(std::shared_ptr<SubApp> subApp) {
  // A null or Unloaded sub-app skips the release but still goes through the list removal, which
  // does nothing if it is not there.
  if (IsSubAppValid(subApp))
    if (auto preloader = S().shell.subAppResPreloader) co_await preloader->UnloadAll(subApp);
  // Removal comes after the awaited release, so GetSubApp still finds the sub-app while its
  // resources are being released, and it stays listed if the release throws.
  RemoveFromList(subApp);
}

bool SubAppSystem::Unload(const std::string& id) {
  std::shared_ptr<SubApp> subApp = GetSubApp(id);
  if (!subApp) return false;
  Unload(subApp);
  return true;
}

void SubAppSystem::Unload(const std::shared_ptr<SubApp>& subApp) {
  if (IsSubAppValid(subApp))
    if (auto preloader = S().shell.subAppResPreloader) preloader->UnloadAll(subApp).Forget();
  // Unlike UnloadAsync, this does not wait: the sub-app leaves the list even if the release
  // started above is still running.
  RemoveFromList(subApp);
}

bool SubAppSystem::IsSubAppValid(const std::shared_ptr<SubApp>& subApp) {
  return subApp && subApp->State < StateValue::Unloaded;
}

void SubAppSystem::Clear() {
  // Unload erases from the list, so the walk needs its own copy.
  auto copy = S().loaded;
  for (const auto& s : copy) Unload(s);
  S().loaded.clear();
}

void SubAppSystem::ClearAsync() {
  []() -> Engine::Async::Task<> {
    // The copy keeps the walk valid across the awaits, and the sub-apps are released one after
    // another. One added meanwhile is not in the copy and stays loaded.
    auto copy = S().loaded;
    for (const auto& s : copy) co_await UnloadAsync(s);
  }().Forget();
}

Engine::Async::Task<> SubAppSystem::TrySwitch(std::shared_ptr<SubApp> subApp) {
  if (!subApp) throw std::invalid_argument("Value cannot be null. (Parameter 'subApp')");
  auto& l = S().loaded;
  if (std::find(l.begin(), l.end(), subApp) == l.end())
    throw std::logic_error("当前subapp并不存在与LoadedSubApps列表当初，请排查");
  // Set before the awaits below, so code running during the unloads already sees the new current
  // sub-app.
  S().current = subApp;
  if (subApp->LaunchMode == SubAppLaunchMode::Single) {
    // Downwards, so removals do not disturb the walk.
    for (std::size_t i = l.size(); i-- > 0;) {
      // Other code may shrink the list during an await. With four single sub-apps and the target
      // last, index 2 is unloaded; if the first two also vanish meanwhile, the size is 1 and index
      // 1 must be skipped before index 0 is read.
      if (i >= l.size()) continue;
      std::shared_ptr<SubApp> other = l[i];
      if (other != subApp && other->LaunchMode == SubAppLaunchMode::Single) co_await UnloadAsync(other);
    }
  }
}

std::shared_ptr<ISubAppDownloadDetail> SubAppSystem::Download(const std::string& id) {
  auto m = Manager();
  return m ? m->Download(id) : nullptr;
}
bool SubAppSystem::IsInstalled(const std::string& id) {
  auto m = Manager();
  return m && m->IsInstalled(id);
}
void SubAppSystem::Delete(const std::string& id) {
  if (auto m = Manager()) m->Delete(id);
}
void SubAppSystem::DeleteTemp(const std::string& id) {
  if (auto m = Manager()) m->DeleteTemp(id);
}
Engine::Async::Task<bool> SubAppSystem::NeedsUpdate(std::string id) {
  // The local shared_ptr keeps the store alive during the await, even if the slot is replaced.
  auto m = Manager();
  if (!m) co_return false;
  co_return co_await m->NeedsUpdate(id);
}
bool SubAppSystem::CheckMD5(const std::string& id, bool isToast) {
  // The switch wins before the store is looked up, so the check passes even with no store
  // installed; with the switch off, no store means failure.
  if (ignoreCheckMD5) return true;
  auto m = Manager();
  return m && m->CheckMD5(id, isToast);
}
bool SubAppSystem::IsBuildInModule(const std::string& id) {
  auto m = Manager();
  return m && m->IsBuildInModule(id);
}
std::string SubAppSystem::LoadVsersion(const std::string& id) {
  auto m = Manager();
  if (!m) return "0.0.0";
  std::string v = m->LoadVsersion(id);
  return v.empty() ? "0.0.0" : v;
}
std::int32_t SubAppSystem::GetModuleSizeMB(const std::string& id) {
  auto m = Manager();
  // Integer division drops the remainder: 5000000 bytes give 4, and anything below 1048576 bytes
  // gives 0.
  return m ? m->GetModuleSizeByte(id) / 1048576 : 0;
}
std::optional<std::string> SubAppSystem::GetSubAppResourceRoot(const std::string& id) {
  auto m = Manager();
  // None can mean that there is no store or that the store refused the id.
  if (!m) return std::nullopt;
  return m->GetSubAppResourceRoot(id);
}

void SubAppSystem::ResetForTests() {
  S() = State{};
  ignoreCheckMD5 = false;
}

}  // namespace Lumeko::App
