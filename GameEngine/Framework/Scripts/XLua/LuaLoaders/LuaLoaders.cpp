// The path loaders over the Lua text cache, the script roots, the catalogs and plain files.
#include <fstream>
#include <iterator>

#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/AddressableLoader.h"
#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/CacheLoader.h"
#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/DecodableLoader.h"
#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/DirectoryLoader.h"
#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/FileLoader.h"
#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/LuaScriptPathManager.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AysncLoaderManger.h"
#include "Platform/Addressables/Addressables.h"
#include "Platform/Assets/TextAsset.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Framework::XLuas {

using Modules::Addressable::AysncLoaderManger;

// An empty prefix stays empty, so the path gets no leading "/"; "Assets" becomes "Assets/".
PathLoaderBase::PathLoaderBase(std::string prefix, std::string suffix) : prefix_(std::move(prefix)), suffix_(std::move(suffix)) {
  if (!prefix_.empty()) {
    for (char& c : prefix_)
      if (c == '\\') c = '/';
    if (prefix_.back() != '/') prefix_ += '/';
  }
}

// With prefix "Assets/" and suffix ".lua.bytes", "GameEngine.Modules.Init" gives
// "Assets/GameEngine/Modules/Init.lua.bytes". The suffix must be appended after the loop, or its
// dots would become "/" too.
std::string PathLoaderBase::GetFullname(std::string_view name) {
  sb_.clear();
  sb_.append(prefix_).append(name);
  for (char& c : sb_)
    if (c == '.') c = '/';
  sb_.append(suffix_);
  return sb_;
}

Bytes PathLoaderBase::WithoutBom(std::string_view text) {
  std::size_t skip = (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
                      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
                         ? 3
                         : 0;
  return Bytes(text.begin() + static_cast<std::ptrdiff_t>(skip), text.end());
}

// The name is replaced before the lookup, so it holds the full path after a miss as well.
std::optional<Bytes> CacheLoader::OnLoad(std::string& name) {
  name = GetFullname(name);
  auto text = AysncLoaderManger::Instance().GetLuaCache(name);
  if (!text) return std::nullopt;
  return Bytes(text->bytes().begin(), text->bytes().end());
}

std::optional<Bytes> DirectoryLoader::OnLoad(std::string& name) {
  name = GetFullname(name);
  return LuaScriptPathManager::Instance().GetLuaBytes(name);
}

std::optional<Bytes> AddressableLoader::OnLoad(std::string& name) {
  // Tested on the raw module name; after GetFullname a prefix such as "Assets/" would make both
  // tests fail. A name refused here is left unchanged.
  if (!name.starts_with("MainGame") && !name.starts_with("GameEngine")) return std::nullopt;
  name = GetFullname(name);
  auto handle = Engine::Addressables::Addressables::LoadAssetAsync<Engine::Assets::TextAsset>(name);
  // Blocks the calling thread until the asset is there or has failed.
  auto text = handle.WaitForCompletion();
  if (!text) {
    handle.Release();
    return std::nullopt;
  }
  // Copied before the text is moved into the cache, because the pointer is gone after the move.
  // The cache gets the asset as loaded, so enciphered scripts stay enciphered there.
  Bytes bytes(text->bytes().begin(), text->bytes().end());
  AysncLoaderManger::Instance().AddLuaCache(name, std::move(text));
  return bytes;
}

// The name changes to the path only on success; a miss leaves the module name, which the warning
// prints.
std::optional<Bytes> FileLoader::OnLoad(std::string& name) {
  const std::string full = GetFullname(name);
  std::ifstream in(full, std::ios::binary);
  if (!in) {
    if (name.starts_with("GameEngine") || name.starts_with("MainGame")) Engine::Debug::LogWarning("can't found  " + name);
    return std::nullopt;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  name = full;
  return WithoutBom(text);
}

// The inner loader receives the same name reference, so a path it resolves reaches the caller.
// Both a miss inside and a failed decryption give nothing.
std::optional<Bytes> DecodableLoader::OnLoad(std::string& name) {
  auto bytes = loader_(name);
  if (!bytes) return std::nullopt;
  auto plain = decryptor_->Decrypt(*bytes);
  if (!plain) return std::nullopt;
  return Bytes(plain->begin(), plain->end());
}

}  // namespace Lumeko::Framework::XLuas
