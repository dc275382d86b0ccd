/*
 * Takes one sub-app from loaded to started: the entry is looked up in the launch arguments, then
 * the installed preloader receives the object, while unloading is passed on to SubAppSystem.
 * Startup and unload both use shared_from_this, so a SubApp must already be owned by a shared_ptr
 * when they are called.
 */
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubApp.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"

namespace Lumeko::App {

namespace {
// An empty text counts as blank, because all_of is true for an empty range.
bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}
bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}
}  // namespace

SubApp::SubApp(std::string id, SubAppLaunchMode mode, SubAppLaunchArgs launchArgs,
               std::optional<SubAppVersionInfo> version)
    : Id(std::move(id)), LaunchMode(mode), LaunchArgs(std::move(launchArgs)), VersionInfo(std::move(version)),
      log_(Log::LogManager::GetTypeLogger("Lumeko.SubAppSys.SubApp")) {
  if (Id.empty()) throw std::invalid_argument("Value cannot be null. (Parameter 'id')");
}

std::optional<SubAppEntryData> SubApp::GetEntry(const std::string& resKey) const {
  if (!LaunchArgs.Entries || LaunchArgs.Entries->empty()) return std::nullopt;
  if (IsBlank(resKey)) return LaunchArgs.Entries->front();
  for (const auto& e : *LaunchArgs.Entries)
    if (EqualsIgnoreCase(e.resKey, resKey)) return e;
  return std::nullopt;
}

Engine::Async::Task<> SubApp::StartupAsync() {
  // The comparison relies on the enum order: Starting, Running and Unloaded all return here. The
  // state is set before the await, so a second call during the preload returns at once, without
  // waiting for the first to finish.
  if (State >= StateValue::Starting) co_return;
  State = StateValue::Starting;
  entry = GetEntry(LaunchArgs.EntryResKey);
  // The preloader may outlive a reconfiguration of the shell while it runs.
  if (auto preloader = SubAppSystem::Shell().subAppResPreloader) co_await preloader->Preload(shared_from_this());
}

Engine::Async::Task<> SubApp::UnloadAsync() { return SubAppSystem::UnloadAsync(shared_from_this()); }

}  // namespace Lumeko::App
