/*
 * Lists installed modules and the packages a server offers as debug console buttons, and
 * downloads, unpacks and swaps in a package when its button is pressed. CreateOptions gives each
 * button an action that leads to Install; the download callback there starts UnpackThen, which
 * awaits UnZipFileAsync. Entries are written on workers one after another, and SwapIn replaces the
 * module folder after the last. The id stays in installing_ until the unpack ends or the download
 * fails, which blocks a second install of that id. Running installs hold their button weakly, so a
 * refresh may drop it meanwhile.
 */
#include "GameEngine/Modules/Internal/Debug/PackageManager/DebugConsoleOptions.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>

#include "GameEngine/Framework/Packages/App/Info/AppConfig.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "GameEngine/Modules/Internal/Debug/Settings/DevToolsSettings.h"
#include "GameEngine/Modules/Internal/WebDav/WebDavClient.h"
#include "Platform/Async/WorkerPool.h"
#include "Platform/DebugConsole/OptionAttributes.h"
#include "Platform/DebugConsole/OptionsRegistry.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Files/SafePath.h"
#include "Platform/Log/Debug.h"
#include "Platform/Zip/ZipArchive.h"

namespace Lumeko::Modules::Debug {

namespace fs = std::filesystem;
using Engine::DebugConsole::OptionDefinition;
using Engine::DebugConsole::OptionsRegistry;

LUMEKO_REFLECT(DebugConsoleOptions) {
  using C = DebugConsoleOptions;
  r.Name("Lumeko.Modules.Debug.DebugConsoleOptions").Base<Engine::DebugConsole::OptionContainer>();
  r.Method("UpdatPackageList", &C::UpdatPackageList);
  r.Property("IgnoreMD5Check", &C::IgnoreMD5Check, &C::SetIgnoreMD5Check);
}

namespace {

constexpr const char* kPackageCategory = "子包管理";

// Percent as the titles show it: clamped to 0..100, then truncated.
std::string Whole(float percent) {
  // The negated test catches NaN because an ordered comparison with NaN is false; converting NaN
  // to int would be undefined. So -5 and NaN give "0", 99.9 gives "99" and 150 gives "100".
  if (!(percent >= 0)) percent = 0;  // NaN too
  return std::to_string(static_cast<int>(std::min(percent, 100.0f)));
}

// Sibling folders of the module folder `target` for the swap; hidden, and no module id is ever hidden
// from the refresh's listing because these are skipped there by their prefix.
fs::path Staging(const fs::path& target) { return target.parent_path() / ("." + target.filename().string() + ".lkinstall"); }
// A sibling keeps the renames in SwapIn inside one parent folder; for "store/abc" it is
// "store/.abc.lkold", and the leading dot makes UpdatPackageList pass over it.
fs::path Retired(const fs::path& target) { return target.parent_path() / ("." + target.filename().string() + ".lkold"); }

// A refresh may have destroyed the button, or it may have no control; the title is then dropped
// without a message.
void SetTitle(const std::weak_ptr<OptionDefinition>& option, const std::string& title) {
  if (auto o = option.lock())
    if (auto control = o->Control()) control->SetTitle(title);
}

// Copies one entry into `path` through a replacer; runs on a worker.
void WriteEntry(const Engine::Zip::ZipArchive& zip, std::int64_t index, const fs::path& path) {
  fs::create_directories(path.parent_path());
  auto in = zip.OpenStream(index);
  Engine::Files::FileReplacer out(path);
  std::vector<char> buffer(64 * 1024);
  while (std::size_t n = in.Read(buffer.data(), buffer.size())) out.Write(buffer.data(), n);
  out.Commit();
}

// Not a coroutine: GCC 12 destroys a lambda with non-trivial captures twice when it is made inside a
// coroutine's co_await expression, so the lambda is made here.
Engine::Async::Task<> WriteEntryOnWorker(std::shared_ptr<const Engine::Zip::ZipArchive> zip, std::int64_t index,
                                         fs::path path) {
  return Engine::Async::RunOnWorker([zip = std::move(zip), index, path = std::move(path)] { WriteEntry(*zip, index, path); });
}

// Puts `staging` in place of `target`; the old folder is kept until the new one is in.
void SwapIn(const fs::path& staging, const fs::path& target) {
  const fs::path retired = Retired(target);
  // A folder left by an earlier swap would make the rename below fail, since a folder cannot be
  // renamed onto a non-empty one.
  fs::remove_all(retired);
  const bool had = fs::exists(target);
  if (had) fs::rename(target, retired);
  std::error_code ec;
  // The error code form gives the chance to move the old folder back before throwing;
  // UnZipFileAsync then catches the error and removes the staging folder.
  fs::rename(staging, target, ec);
  if (ec) {
    if (had) fs::rename(retired, target);
    throw fs::filesystem_error("cannot put the unpacked module in place", staging, target, ec);
  }
  // The new module is already in place, so a failed delete is ignored here; the next swap of this
  // module tries it again.
  fs::remove_all(retired, ec);
}

// Unpacks, then runs `then` whatever the outcome (UnZipFileAsync logs its own failures).
Engine::Async::Task<> UnpackThen(std::string archive, std::string folder, std::function<void(float)> progress,
                                 std::function<void()> then) {
  co_await DebugConsoleOptions::UnZipFileAsync(archive, folder, progress);
  then();
}

}  // namespace

std::string DebugConsoleOptions::DownloadTitle(const std::string& id, float percent) {
  return id + "下载 " + Whole(percent) + "%";
}

std::string DebugConsoleOptions::UnpackTitle(const std::string& id, float percent) {
  return id + "解压 " + Whole(percent) + "%";
}

void DebugConsoleOptions::OnStartup() {
  if (Current) return;  // one container per process
  using Engine::DebugConsole::OptionAttributes;
  const auto type = Engine::Reflection::TypeOf<DebugConsoleOptions>();
  OptionAttributes::Describe(type, "UpdatPackageList", {"列表刷新", "子包配置", 0});
  OptionAttributes::Describe(type, "IgnoreMD5Check", {"忽略版本校验", "子包配置", 0});
  // Shared ownership is required: CreateOptions and Install call weak_from_this, which gives an
  // empty pointer for an object no shared_ptr owns.
  Current = std::make_shared<DebugConsoleOptions>();
  OptionsRegistry::Instance().AddOptionContainer(Current);
}

std::string DebugConsoleOptions::PackageServer() {
  std::string project;
  if (auto app = ::Lumeko::App::AppConfig::App()) project = app->GetString("project_name").value_or("");
  // Every player here is the Android one's stand-in.
  return DevToolsSettings::Get().packageServerRoot + project + "/android/";
}

std::string DebugConsoleOptions::RootPath() {
  auto manager = ::Lumeko::App::SubAppSystem::GetSubAppManager();
  return manager ? manager->ResourceRoot() : std::string();
}

// Installed modules get their buttons before the server is asked, so a failed listing still leaves
// those buttons in place.
void DebugConsoleOptions::UpdatPackageList() {
  for (const auto& option : _tempOptions) OptionsRegistry::Instance().RemoveOption(option.get());
  _tempOptions.clear();
  const fs::path root = RootPath();
  if (root.empty()) {
    Engine::Debug::LogError("package page: there is no module store");
    return;
  }
  // directory_iterator throws on a missing folder, so the store is made first; an existing one is
  // no error.
  fs::create_directories(root);
  std::vector<std::string> installed;
  for (const auto& entry : fs::directory_iterator(root)) {
    // Downloaded archives lie in the same folder, named by id plus ".zip", and are passed over as
    // plain files.
    if (!entry.is_directory()) continue;
    std::string name = entry.path().filename().string();
    if (name.starts_with(".")) continue;  // an install's staging folder, never a module
    installed.push_back(name);
    CreateOptions(name, name + " 已安装");
  }
  std::vector<std::string> offered;
  try {
    offered = WebDav::WebDavClient::GetFtpListDirectory(PackageServer(), false);
  } catch (const std::exception& e) {
    Engine::Debug::LogError(std::string("package page: the package list is unavailable: ") + e.what());
    return;
  }
  for (const auto& name : offered) {
    if (std::find(installed.begin(), installed.end(), name) != installed.end()) continue;
    if (!::Lumeko::SubAppSys::SubAppManageUtil::IsSafeModuleId(name)) {
      Engine::Debug::LogWarning("package page: skipped the server entry \"" + name + "\": not a module id");
      continue;
    }
    CreateOptions(name, name + " 未下载");
  }
}

void DebugConsoleOptions::SetIgnoreMD5Check(bool value) {
  // The getter reads only the field, so both copies must change together.
  _ignoreMD5Check = value;
  ::Lumeko::App::SubAppSystem::ignoreCheckMD5 = value;
  Engine::Debug::Log(std::string("IgnoreMD5Check:    ") + (value ? "True" : "False"));
}

void DebugConsoleOptions::CreateOptions(const std::string& packageName, const std::string& title) {
  auto option = OptionDefinition::FromMethod(title, {}, kPackageCategory, 0);
  std::weak_ptr<OptionDefinition> weakOption = option;
  std::weak_ptr<DebugConsoleOptions> page = weak_from_this();
  // The option owns this action, so the action holds the option weakly; a strong capture would be
  // a cycle that never gets freed.
  option->action = [page, packageName, weakOption] {
    if (auto self = page.lock()) self->Install(packageName, weakOption);
  };
  OptionsRegistry::Instance().AddOption(option);
  _tempOptions.push_back(std::move(option));
}

void DebugConsoleOptions::Install(const std::string& id, const std::weak_ptr<OptionDefinition>& option) {
  if (installing_.count(id)) {
    Engine::Debug::LogWarning("package page: " + id + " is being installed; the press is ignored");
    return;
  }
  // Buttons for installed folders are made without this check, so it is needed here before the id
  // goes into a URL and paths.
  if (!::Lumeko::SubAppSys::SubAppManageUtil::IsSafeModuleId(id)) {
    Engine::Debug::LogWarning("package page: \"" + id + "\" is not a module id");
    return;
  }
  // For id "abc" the server file is "abc/abc.zip", the local archive "abc.zip" in the store and
  // the module folder "abc".
  const std::string remote = PackageServer() + id + "/" + id + ".zip";
  Engine::Debug::Log("download: " + remote);
  const fs::path root = RootPath();
  const std::string archive = (root / (id + ".zip")).string();
  const std::string folder = (root / id).string();
  SetTitle(option, DownloadTitle(id, 0));
  installing_.insert(id);
  std::weak_ptr<DebugConsoleOptions> page = weak_from_this();
  auto done = [page, id] {
    if (auto self = page.lock()) self->installing_.erase(id);
  };
  try {
    // Everything is captured by copy, and the page only weakly through done, because the callback
    // may outlive Install's locals.
    WebDav::WebDavClient::DownloadFtpFile(remote, archive, [option, id, archive, folder, done](int status, float percent) {
      if (status == -1) {  // logged by the client; the title keeps its last percent
        done();
        return;
      }
      SetTitle(option, DownloadTitle(id, percent));
      if (status != 5) return;
      Engine::Debug::Log("下载完成： " + archive);
      // Only a percent of 100 marks success: UnZipFileAsync reports it after the swap, so the
      // final title and the archive's removal wait for the new folder. After a failed unpack the
      // title stays at its last percent.
      auto unpacked = [option, id, archive](float p) {
        SetTitle(option, UnpackTitle(id, p));
        if (p < 100) return;
        SetTitle(option, id + "已安装");
        Engine::Debug::Log("安装完成： " + id);
        std::error_code ec;
        fs::remove(archive, ec);
      };
      // done is handed on rather than called here, so the id stays blocked until the unpack has
      // ended, in success or failure.
      UnpackThen(archive, folder, std::move(unpacked), done).Forget();
    });
  } catch (const std::exception& e) {
    Engine::Debug::LogError("package page: " + id + ": " + e.what());
    done();
  }
}

void DebugConsoleOptions::UnZipFile(std::string archivePath, std::string targetFolder, std::function<void(float)> callback) {
  UnZipFileAsync(std::move(archivePath), std::move(targetFolder), std::move(callback)).Forget();
}

Engine::Async::Task<> DebugConsoleOptions::UnZipFileAsync(std::string archivePath, std::string targetFolder,
                                                          std::function<void(float)> callback) {
  const fs::path target = targetFolder;
  const fs::path staging = Staging(target);
  try {
    auto zip = std::make_shared<Engine::Zip::ZipArchive>(Engine::Zip::ZipArchive::Open(archivePath));
    const auto entries = zip->Entries();
    const auto total = entries.size();
    fs::remove_all(staging);  // a killed install's leftovers
    fs::create_directories(staging);
    std::size_t count = 0;
    for (const auto& entry : entries) {
      auto path = Engine::Files::JoinInside(staging, entry.name);
      // Files without an extension are skipped, as are names for which JoinInside yields no path.
      // Directory entries need no step of their own, since WriteEntry makes the parent folders.
      const bool write = !entry.isDirectory && path && path->has_extension() && !entry.name.starts_with("__MACOSX") &&
                         !entry.name.ends_with(".DS_Store");
      if (write) {
        const fs::path out = *path;
        const std::int64_t index = entry.index;
        co_await WriteEntryOnWorker(zip, index, out);
      }
      // Skipped entries count too, so the percent ends at exactly 100: three entries report about
      // 33.3, 66.7 and 100.
      ++count;
      const float percent = static_cast<float>(static_cast<double>(count) / static_cast<double>(total) * 100.0);
      // The last report means installed: the new folder goes in first.
      if (count == total) SwapIn(staging, target);
      if (callback) callback(percent);
    }
  } catch (const std::exception& e) {
    std::error_code ec;
    fs::remove_all(staging, ec);
    Engine::Debug::LogError("unzip " + archivePath + " failed: " + e.what() + "; the installed module is kept");
  }
}

}  // namespace Lumeko::Modules::Debug
