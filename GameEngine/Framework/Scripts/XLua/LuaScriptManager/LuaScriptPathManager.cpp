/*
 * Resolves script names to bytes across the script roots of the sub-apps. A LuaPath collects its
 * names once in its constructor, from the map file or a directory scan, and the manager keeps
 * these roots in a list ordered by registration. A lookup asks each root's name set and lets the
 * first match read the bytes, from the packed binary or from a file. Names are compared as exact
 * text, so they must use "/" and carry their extension just as the roots list them.
 */
#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/LuaScriptPathManager.h"

#include <filesystem>
#include <stdexcept>

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Files/SubAppManageFiles.h"
#include "GameEngine/Framework/Scripts/XLua/XLuaConfig.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/LuaAssetMap.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Framework::XLuas {

using SubAppSys::FileSearch;
using SubAppSys::SubAppManageFiles;

namespace {

// Adds "/" only when needed: "a" and "b" give "a/b", "a/" and "b" give "a/b", and an empty first
// part gives "b".
std::string Join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (a.back() == '/' || a.back() == '\\') return a + b;
  return a + "/" + b;
}

// A listed file's path below the root, with "/" separators.
std::string Relative(const std::string& file, const std::string& root, bool archive) {
  std::string base = archive ? SubAppManageFiles::ArchivePath(root) : root;
  std::string rel = file;
  // For root "/data/LuaScripts", the file "/data/LuaScripts/A/b.lua" first becomes "/A/b.lua", and
  // the loop below strips the leading "/" to leave "A/b.lua".
  if (rel.compare(0, base.size(), base) == 0) {
    rel.erase(0, base.size());
  } else if (!archive) {
    // Reached when the listing spells the root differently, for example with other separators; the
    // path library then works out the relative part.
    rel = std::filesystem::path(file).lexically_relative(root).generic_string();
  }
  while (!rel.empty() && (rel.front() == '/' || rel.front() == '\\')) rel.erase(0, 1);
  for (char& c : rel)
    if (c == '\\') c = '/';
  return rel;
}

}  // namespace

LuaPath::LuaPath(std::string rootDirectory, std::string subAppId, bool useStreamingAssetsPath)
    : RootDirectory(std::move(rootDirectory)), SubappID(std::move(subAppId)),
      UseStreamingAssetsPath(useStreamingAssetsPath) {
  const std::string mapFile = Join(RootDirectory, "AssetsMap.bytes");
  if (SubAppManageFiles::FileExists(mapFile, UseStreamingAssetsPath)) {
    auto map = Modules::Addressable::LuaAssetMap::FromJson(
        SubAppManageFiles::ReadAllText(mapFile, UseStreamingAssetsPath));
    IsEncode = map.IsEncode;
    IsCacheLua = map.IsCacheLua;
    if (IsCacheLua) {
      // The packed scripts are found by position, so a path's index in the map's list must equal
      // its script's index in the binary.
      luaBin_.ReadBinaryData(RootDirectory, {});
      for (std::size_t i = 0; i < map.LuaPaths.size(); ++i) {
        // emplace refuses a repeated path. Throwing here ends the constructor, so no LuaPath comes
        // into being; without packing, repeats simply merge in the set below.
        if (!luaPathDictionary_.emplace(map.LuaPaths[i], static_cast<int>(i)).second)
          throw std::invalid_argument("An item with the same key has already been added. Key: " + map.LuaPaths[i]);
      }
    }
    LuaPaths.insert(map.LuaPaths.begin(), map.LuaPaths.end());
    // A map replaces the scan: files it does not list are not answered for, even if they lie below
    // the root.
    return;
  }
  for (const auto& file :
       SubAppManageFiles::GetFiles(RootDirectory, UseStreamingAssetsPath, "*.lua", FileSearch::AllDirectories))
    LuaPaths.insert(Relative(file, RootDirectory, UseStreamingAssetsPath));
}

// Does not check LuaPaths itself; the manager does that before calling. A name without a packed
// index is read as a file below the root.
std::optional<Engine::Lua::Bytes> LuaPath::GetLuaBytes(const std::string& name) const {
  if (IsCacheLua) {
    auto it = luaPathDictionary_.find(name);
    if (it != luaPathDictionary_.end()) return luaBin_.GetScriptByIndex(it->second);
  }
  return SubAppManageFiles::ReadAllBytes(Join(RootDirectory, name), UseStreamingAssetsPath);
}

LuaScriptPathManager& LuaScriptPathManager::Instance() {
  static LuaScriptPathManager instance;
  return instance;
}

void LuaScriptPathManager::UpdateLuaPath(const std::string& moduleRoot, const std::string& subAppId,
                                         bool useStreamingAssets) {
  const std::string root = Join(moduleRoot, XLuaConfig::LuaScripts);
  Engine::Debug::Log("UpdateLuaPath: path: " + root + " subAppId:" + subAppId +
                     " UseStreamingAssetsPath:" + (useStreamingAssets ? "True" : "False"));
  // Comes before the folder check, so an id whose folder has disappeared loses its old root. If
  // building the new LuaPath throws, the old one is already gone.
  RemoveLuaPath(subAppId);
  if (SubAppManageFiles::DirectoryExists(root, useStreamingAssets))
    AddLuaPath(std::make_shared<LuaPath>(root, subAppId, useStreamingAssets));
}

void LuaScriptPathManager::RemoveLuaPath(const std::string& subAppId) {
  for (auto it = LuaPaths.begin(); it != LuaPaths.end(); ++it) {
    if ((*it)->SubappID == subAppId) {
      LuaPaths.erase(it);
      // The erase invalidates the iterator, so the loop must end here.
      return;
    }
  }
}

// Appends, so a root that UpdateLuaPath replaces moves to the end of the search order. A null path
// is ignored.
void LuaScriptPathManager::AddLuaPath(std::shared_ptr<LuaPath> path) {
  if (path) LuaPaths.push_back(std::move(path));
}

std::shared_ptr<LuaPath> LuaScriptPathManager::FindLuaPathBySubApplicationId(const std::string& subAppId) const {
  for (const auto& p : LuaPaths)
    if (p->SubappID == subAppId) return p;
  return nullptr;
}

// The first root listing the name decides the result; if its read throws, later roots are not
// tried.
std::optional<Engine::Lua::Bytes> LuaScriptPathManager::GetLuaBytes(const std::string& name) const {
  for (const auto& p : LuaPaths)
    if (p->LuaPaths.contains(name)) return p->GetLuaBytes(name);
  return std::nullopt;
}

}  // namespace Lumeko::Framework::XLuas
