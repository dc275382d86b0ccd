/*
 * Locates module folders and lists, reads and writes the files in them, with a flag on most calls
 * choosing the package archive or the file system. File queries first pass through NormalizePath,
 * which turns a full archive path into one relative to the archive root, and then go to
 * SubAppManageFiles. Both root strings are empty until CheckInit has run, so it must come before
 * work on archive paths. Version lookups share ParseVersionFile, while SaveData and ReadData
 * handle the record on the file system only.
 */
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "AssetArchive/QuillmereLoader.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundlesSubAppDataCache.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Files/SubAppManageFiles.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppVersionInfo.h"
#include "Platform/Core/Application.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Files/SafePath.h"

namespace fs = std::filesystem;
using Lumeko::Union::QMR::QuillmereLoader;

namespace Lumeko::SubAppSys {

std::string SubAppManageUtil::StreamingAssetDataPath;
std::string SubAppManageUtil::PersistantDataPath;

namespace {
std::string Slashes(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}
// Gives null unless the entries, catalog and version files are all present, so both version
// loaders fall back to their defaults for an incomplete folder.
std::shared_ptr<LKJsonObject> ParseVersionFile(const std::string& folder, bool archive) {
  std::string file = SubAppManageUtil::Combine(folder, SubAppManageUtil::FILE_NAME_VERSION);
  if (!SubAppManageUtil::IsValid(folder, archive) || !SubAppManageUtil::FileExists(file, archive)) return nullptr;
  return LKJson::Deserialize(SubAppManageUtil::ReadAllText(file, archive));
}
}  // namespace

// Reads both roots again on each call. Forward slashes matter because NormalizePath compares the
// streaming root as plain text and GetDirectories joins with "/".
void SubAppManageUtil::CheckInit() {
  StreamingAssetDataPath = Slashes(Engine::Application::streamingAssetsPath());
  PersistantDataPath = Slashes(Engine::Application::persistentDataPath());
}

std::string SubAppManageUtil::DownloadPath() { return Combine(Engine::Application::temporaryCachePath(), "dl_temp"); }
std::string SubAppManageUtil::SubAppCachePath() {
  return Combine(Engine::Application::temporaryCachePath(), "app_temp");
}

bool SubAppManageUtil::IsSafeModuleId(const std::string& id) { return Engine::Files::IsSafeName(id); }

// An empty side adds no separator: "a" with "" stays "a". Otherwise "a" and "a/" joined with "b"
// both give "a/b".
std::string SubAppManageUtil::Combine(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  if (a.back() == '/') return a + b;
  return a + "/" + b;
}

std::string SubAppManageUtil::NormalizePath(const std::string& path, bool isStreamingAssets) {
  // The empty-root test is needed because every string starts with "", and the code below would
  // then cut the leading slash of an absolute path.
  if (!isStreamingAssets || StreamingAssetDataPath.empty() || !path.starts_with(StreamingAssetDataPath)) return path;
  // With the root "/pkg", "/pkg/Main/x.json" becomes "Main/x.json", and the root itself becomes
  // "".
  std::string rest = path.substr(StreamingAssetDataPath.size());
  if (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.erase(0, 1);
  return rest;
}

bool SubAppManageUtil::FileExists(const std::string& path, bool a) {
  return SubAppManageFiles::FileExists(NormalizePath(path, a), a);
}
bool SubAppManageUtil::DirectoryExists(const std::string& path, bool a) {
  return SubAppManageFiles::DirectoryExists(NormalizePath(path, a), a);
}
std::vector<std::uint8_t> SubAppManageUtil::ReadAllBytes(const std::string& path, bool a) {
  return SubAppManageFiles::ReadAllBytes(NormalizePath(path, a), a);
}
std::string SubAppManageUtil::ReadAllText(const std::string& path, bool a) {
  return SubAppManageFiles::ReadAllText(NormalizePath(path, a), a);
}
std::vector<std::string> SubAppManageUtil::GetFiles(const std::string& path, bool a) {
  return GetFiles(path, a, "*", false);
}
std::vector<std::string> SubAppManageUtil::GetFiles(const std::string& path, bool a, const std::string& pattern,
                                                    bool all) {
  return SubAppManageFiles::GetFiles(NormalizePath(path, a), a, pattern,
                                     all ? FileSearch::AllDirectories : FileSearch::TopDirectoryOnly);
}

std::vector<std::string> SubAppManageUtil::GetDirectories(const std::string& path, const std::string& pattern, bool all,
                                                          bool a) {
  std::vector<std::string> out;
  if (a) {
    auto dirs = QuillmereLoader::GetDirectories(
        NormalizePath(path, true), pattern,
        all ? Union::QMR::SearchOption::AllDirectories : Union::QMR::SearchOption::TopDirectoryOnly);
    // The reader's names are relative and end in "/", so the last character is cut and the root
    // put back: "Main/res/" becomes root + "/Main/res". The result can be passed to the other
    // archive calls, which strip the root again.
    for (auto& d : dirs) out.push_back(StreamingAssetDataPath + "/" + (d.empty() ? d : d.substr(0, d.size() - 1)));
    return out;
  }
  auto visit = [&](const fs::directory_entry& e) {
    if (e.is_directory()) out.push_back(Slashes(e.path().string()));
  };
  // Both iterators throw std::filesystem::filesystem_error when the folder cannot be opened, so a
  // missing folder is an error here and not an empty list. The recursive one does not descend into
  // linked folders.
  if (all)
    for (auto& e : fs::recursive_directory_iterator(path)) visit(e);
  else
    for (auto& e : fs::directory_iterator(path)) visit(e);
  return out;
}

// The version file is not part of this test, so a valid folder can still have no version;
// ParseVersionFile checks for that separately.
bool SubAppManageUtil::IsValid(const std::string& folder, bool a) {
  return FileExists(Combine(folder, FILE_NAME_ENTRIES), a) && FileExists(Combine(folder, FILE_NAME_CATALOG), a);
}

SubAppVersionInfo SubAppManageUtil::LoadSubAppVersionInfo(const std::string& folder, bool a) {
  auto json = ParseVersionFile(folder, a);
  if (!json) return {};
  return SubAppVersionInfo::FromJson(json.get());
}

std::string SubAppManageUtil::LoadVersion(const std::string& folder, bool a) {
  auto json = ParseVersionFile(folder, a);
  if (!json) return "0.0.0";
  // "VersionCode" wins over "version". A key that is absent, null or without a text value passes
  // the choice on, and "0.0.0" is left when neither key serves.
  for (const char* key : {"VersionCode", "version"})
    if (const LKJsonObject* v = json->Find(key); v && !v->IsNull())
      if (auto s = v->AsString()) return *s;
  return "0.0.0";
}

void SubAppManageUtil::WriteFileAtomic(const std::string& path, const std::string& bytes) {
  fs::path target(path);
  // A bare file name has no parent path, and there is then no folder to create.
  if (target.has_parent_path()) fs::create_directories(target.parent_path());
  try {
    Engine::Files::ReplaceFile(target, bytes);
  } catch (const Engine::Files::FileError& e) {
    throw std::runtime_error("Could not write '" + path + "': " + e.code().message() + ".");
  }
}

void SubAppManageUtil::SaveData(const std::string& resRoot, const BundlesSubAppDataCache& data) {
  // The text is built before the disk is touched, so a failure while serializing leaves the old
  // record in place.
  std::string text = LKJson::Serialize(data.ToJson());
  fs::create_directories(resRoot);
  WriteFileAtomic(Combine(resRoot, FILE_NAME_VERSION), text);
}

std::optional<BundlesSubAppDataCache> SubAppManageUtil::ReadData(const std::string& resRoot) {
  std::string file = Combine(resRoot, FILE_NAME_VERSION);
  if (!FileExists(file, false)) return std::nullopt;
  std::string text = ReadAllText(file, false);
  if (text.empty()) return std::nullopt;
  auto json = LKJson::Deserialize(text);
  // A file holding just null counts as no record, like an empty one. Other JSON that is not an
  // object, such as [], throws below, so callers must expect both outcomes.
  if (!json || json->IsNull()) return std::nullopt;
  if (!json->IsDictionary()) throw std::runtime_error("app.version.json is not a JSON object: " + file);
  return BundlesSubAppDataCache::FromJson(*json);
}

// Codes without a case of their own get the general form, so "fr" gives "res#lang_fr". "x2" and
// "x4" give "", which Combine leaves out of a path.
std::string SubAppManageUtil::GetResFolder(const std::string& code) {
  if (code == "en") return "res";
  if (code == "zh") return "res#lang_zh/zh";
  if (code == "zh-Hant") return "res#lang_zh/zht";
  if (code == "id") return "res#lang_in";
  if (code == "x2" || code == "x4") return "";
  return "res#lang_" + code;
}

}  // namespace Lumeko::SubAppSys
