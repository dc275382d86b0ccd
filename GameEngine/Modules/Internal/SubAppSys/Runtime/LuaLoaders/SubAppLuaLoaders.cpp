// The two script loaders that read module files of the sub-app host's folders.
#include <filesystem>

#include "GameEngine/Framework/Packages/App/Info/AppConfig.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Files/SubAppManageFiles.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BuildInModulesCtrl.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/SubAppInfo.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/LuaLoaders/LuaHotFixFileLoader.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/LuaLoaders/SubAppFileLoader.h"

namespace Lumeko::Modules::SubAppSys {

using Framework::XLuas::Bytes;
using Lumeko::App::BuildInModulesCtrl;
using Lumeko::SubAppSys::FileSearch;
using Lumeko::SubAppSys::SubAppInfo;
using Lumeko::SubAppSys::SubAppManageFiles;
using Lumeko::App::SubAppSystem;

namespace {

// The host platform's own separator, so that built names have the form std::filesystem gives them
// there.
constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

// Replaces every occurrence, left to right. The search resumes behind the inserted text, so a `to`
// that contains `from` is not replaced again: "a" to "aa" in "ba" gives "baa" and stops. An empty
// `from` is found at every position and the loop would not end, hence the early return.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

LuaHotFixFileLoader::LuaHotFixFileLoader(std::string prefix, std::string suffix, std::string patchFolder)
    : PathLoaderBase(std::move(prefix), std::move(suffix)), folder_(std::move(patchFolder)) {
  // With an empty or missing folder `files_` stays empty, and OnLoad then gives up at its first
  // line without building a name.
  if (!folder_.empty() && SubAppManageFiles::DirectoryExists(folder_, false)) {
    for (auto& f : SubAppManageFiles::GetFiles(folder_, false, "*.lua", FileSearch::AllDirectories))
      files_.insert(std::move(f));
  }
  std::string current = SubAppInfo::CurrentModuleKey.value_or("");
  // The development key names no folder of its own here: the app configuration's "moduleName"
  // takes its place, or "" when there is no configuration or no such entry.
  if (current == SubAppInfo::DevModuleKey) {
    auto app = App::AppConfig::App();
    current = app ? app->GetString("moduleName", std::string()).value_or("") : std::string();
  }
  // The order is the order of precedence, since OnLoad takes the first hit: a sub-app's patch
  // hides one of the same name in "Common".
  modules_ = {current, "Common", "Framework"};
}

std::optional<Bytes> LuaHotFixFileLoader::OnLoad(std::string& name) {
  if (files_.empty()) return std::nullopt;
  const std::string full = GetFullname(name);
  for (const auto& m : modules_) {
    // The prefix gives way to the module's folder. With prefix "p/", folder "/patch" and module
    // "Common", "p/a.lua" becomes "/patch/Common/a.lua" where the separator is "/".
    std::string candidate = ReplaceAll(full, prefix_, (std::filesystem::path(folder_) / m).string() + kSeparator);
    // The listing is compared as exact text, and the second test covers a file deleted since the
    // listing was made.
    if (files_.contains(candidate) && SubAppManageFiles::FileExists(candidate, false))
      return WithoutBom(SubAppManageFiles::ReadAllText(candidate, false));
  }
  return std::nullopt;
}

SubAppFileLoader::SubAppFileLoader(std::string suffix) : SubAppFileLoader({}, std::move(suffix)) {}

SubAppFileLoader::SubAppFileLoader(std::string prefix, std::string suffix)
    : PathLoaderBase(std::move(prefix), std::move(suffix)),
      modules_{"Framework", "Common", SubAppInfo::CurrentModuleKey.value_or("")} {}

std::optional<Bytes> SubAppFileLoader::OnLoad(std::string& name) {
  auto manager = SubAppSystem::Manager();
  if (!manager) return std::nullopt;
  const std::string full = GetFullname(name);
  const std::string current = SubAppInfo::CurrentModuleKey.value_or("");
  for (const auto& m : modules_) {
    std::optional<std::string> root;
    bool archive = false;
    // A built-in module brings its own root and says whether its files lie in the streaming
    // assets; that flag has to reach both the existence test and the read.
    if (auto module = BuildInModulesCtrl::GetBuildInModule(m)) {
      root = module->ResourceRoot();
      archive = module->UseStreamingAssetsPath;
    } else {
      root = manager->GetSubAppResourceRoot(current);  // none for an id that is not one folder name
    }
    // A module without a root is passed over; the remaining ones are still tried.
    if (!root) continue;
    std::string candidate = ReplaceAll(full, prefix_, *root + kSeparator);
    if (SubAppManageFiles::FileExists(candidate, archive))
      return WithoutBom(SubAppManageFiles::ReadAllText(candidate, archive));
  }
  return std::nullopt;
}

}  // namespace Lumeko::Modules::SubAppSys
