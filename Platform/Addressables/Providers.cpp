// The fixed providers: bundles (a folder or a ZIP file), assets inside a bundle or in a plain file, and
// scene documents.
#include <filesystem>
#include <optional>

#include "Platform/Addressables/AddressablesError.h"
#include "Platform/Addressables/ContentFiles.h"
#include "Platform/Addressables/IResourceProvider.h"
#include "Platform/Assets/AssetFormatError.h"
#include "Platform/Assets/AssetReader.h"
#include "Platform/Assets/AudioClip.h"
#include "Platform/Assets/GameObjectTemplate.h"
#include "Platform/Assets/SettingsAsset.h"
#include "Platform/Assets/Sprite.h"
#include "Platform/Assets/TextAsset.h"
#include "Platform/Assets/VideoClip.h"
#include "Platform/Zip/ZipArchive.h"

namespace Engine::Addressables {

namespace {

using Assets::AssetKind;

// A loaded bundle: its entries are read by name below its folder or from its ZIP file.
class AssetBundle : public Assets::Asset {
 public:
  // Loads catalog locations through three stateless providers that are picked by id in Fixed. A
  // bundle location becomes an AssetBundle, which is then handed as a dependency to the asset and
  // scene providers; ReadFor takes their bytes from that bundle, or straight from ContentFiles
  // when there is none, and Decode turns the bytes into the asset type asked for. Bundles must
  // therefore be loaded before the locations that depend on them. The id kept here is the bundle's
  // own internal id, below which folder entries are found.
  AssetBundle(std::string name, std::string id) : Asset(AssetKind::Object, std::move(name)), id_(std::move(id)) {}
  // Set only for a ZIP bundle; when empty, Read treats the bundle as a folder.
  std::optional<Zip::ZipArchive> zip;

  // A bundle entry name is relative and never climbs out of its bundle.
  static void CheckEntryName(const std::string& entry) {
    // Entry names use forward slashes only. An absolute name or a backslash is refused here,
    // before the name is joined to the bundle id.
    if (entry.empty() || entry.front() == '/' || entry.find('\\') != std::string::npos)
      throw ResourceLoadError("Bad bundle entry name '" + entry + "'");
    // Compares whole path parts, so "a/../b" is refused while "a..b/c" is a valid name.
    for (const auto& part : std::filesystem::path(entry))
      if (part == "..") throw ResourceLoadError("Bad bundle entry name '" + entry + "'");
  }
  std::string EntryId(const std::string& entry) const { return id_ + "/" + entry; }
  // The name is checked before either source is used, so ZIP and folder bundles accept the same
  // names. A folder entry goes through ContentFiles and is held to its rules as well.
  std::string Read(const std::string& entry) const {
    CheckEntryName(entry);
    if (zip) {
      auto index = zip->Locate(entry);
      if (!index) throw ResourceLoadError("No entry '" + entry + "' in bundle " + id_);
      auto bytes = zip->ReadAll(*index);
      return std::string(bytes.begin(), bytes.end());
    }
    return ContentFiles::ReadAll(EntryId(entry));
  }

 private:
  std::string id_;
};

// Builds the asset's name from the last part of the primary key by stripping extensions until none
// is left: "ui/logo.prefab.json" gives "logo.prefab", then "logo". A key ending in a slash has no
// last part, so the whole key serves as the name.
std::string AssetName(const ResourceLocation& l) {
  std::filesystem::path p(l.primaryKey);
  std::string stem = p.stem().string();
  while (!std::filesystem::path(stem).extension().empty()) stem = std::filesystem::path(stem).stem().string();
  return stem.empty() ? l.primaryKey : stem;
}

class AssetBundleProvider final : public IResourceProvider {
 public:
  const std::string& ProviderId() const override { return id_; }
  // A bundle has no asset kind of its own, so it can be requested only as Object.
  bool CanProvide(AssetKind type, const ResourceLocation&) const override { return type == AssetKind::Object; }
  std::shared_ptr<Assets::Asset> Provide(const ResourceLocation& l, const std::string& id, AssetKind,
                                         const std::vector<std::shared_ptr<Assets::Asset>>&) const override {
    auto bundle = std::make_shared<AssetBundle>(l.primaryKey, id);
    // The folder test comes first and covers both the archive and the file system. After it, an
    // archive id has no other form to try, because a ZIP bundle is opened from a real file path.
    if (ContentFiles::DirectoryExists(id)) return bundle;
    if (ContentFiles::ArchivePath(id)) throw ResourceLoadError("No bundle folder '" + id + "' in the package archive");
    std::string path = ContentFiles::LocalPath(id);
    if (!std::filesystem::is_regular_file(path)) throw ResourceLoadError("No bundle at '" + id + "'");
    try {
      // The ZIP is opened while the bundle loads, so a damaged file fails here with the bundle's
      // id in the message and not later at some entry.
      bundle->zip = Zip::ZipArchive::Open(path);
    } catch (const std::exception& e) {
      throw ResourceLoadError("Bundle '" + id + "' cannot be opened: " + e.what());
    }
    return bundle;
  }

 private:
  std::string id_ = kAssetBundleProvider;
};

// Builds the asset for `kind`. `id` matters only for a video clip, which keeps a reference and not
// the bytes; the other kinds are made from `bytes`.
std::shared_ptr<Assets::Asset> Decode(AssetKind kind, const std::string& name, const std::string& bytes,
                                      const std::string& id) {
  switch (kind) {
    case AssetKind::Text: return std::make_shared<Assets::TextAsset>(name, bytes);
    case AssetKind::Texture: return Assets::Texture2D::FromPng(name, bytes);
    case AssetKind::Sprite: return std::make_shared<Assets::Sprite>(name, Assets::Texture2D::FromPng(name, bytes));
    case AssetKind::AudioClip: return Assets::AudioClip::FromBytes(name, bytes);
    case AssetKind::VideoClip: return std::make_shared<Assets::VideoClip>(name, id);
    case AssetKind::Prefab: {
      Assets::SceneDocument doc = Assets::SceneDocument::Parse(name, bytes);
      // A template holds a single object tree, so a document with no root or with several is
      // rejected. Scenes use the same parser without this limit.
      if (doc.roots.size() != 1) throw Assets::AssetFormatError("Prefab " + name + ": needs exactly one root object");
      return std::make_shared<Assets::GameObjectTemplate>(name, std::move(doc.roots.front()));
    }
    case AssetKind::Scene: return std::make_shared<Assets::SceneAsset>(name, Assets::SceneDocument::Parse(name, bytes));
    case AssetKind::AnimationClip:
    case AssetKind::AnimatorController:
    case AssetKind::AudioMixer:
    case AssetKind::AnimationSyncData: return Assets::ReadAsset(kind, name, bytes);
    case AssetKind::Settings: return Assets::SettingsAsset::FromJson(name, bytes);
    case AssetKind::Object: break;
  }
  // Reached for Object, whose bytes are kept undecoded.
  return std::make_shared<Assets::PlainAsset>(name, bytes);
}

// The first bundle among the dependencies is the one read, and `id` is then an entry name inside
// it. Later bundles are not searched, so the order of dependencies matters. Without a bundle, `id`
// is a full content id.
std::string ReadFor(const std::string& id, const std::vector<std::shared_ptr<Assets::Asset>>& deps) {
  for (auto& d : deps)
    if (auto* b = dynamic_cast<AssetBundle*>(d.get())) return b->Read(id);
  return ContentFiles::ReadAll(id);
}

// Texture and Sprite stand in for each other because both are decoded from PNG bytes: wanting
// Sprite from a Texture location is accepted, wanting Text from it is not.
bool Compatible(AssetKind want, AssetKind have) {
  if (want == AssetKind::Object || want == have) return true;
  bool image = [](AssetKind k) { return k == AssetKind::Texture || k == AssetKind::Sprite; }(want);
  return image && (have == AssetKind::Texture || have == AssetKind::Sprite);
}

class BundledAssetProvider final : public IResourceProvider {
 public:
  const std::string& ProviderId() const override { return id_; }
  bool CanProvide(AssetKind type, const ResourceLocation& l) const override {
    // Scene locations are refused even when asked for as Object; they belong to SceneProvider.
    return l.resourceType != AssetKind::Scene && Compatible(type, l.resourceType);
  }
  std::shared_ptr<Assets::Asset> Provide(const ResourceLocation& l, const std::string& id, AssetKind type,
                                         const std::vector<std::shared_ptr<Assets::Asset>>& deps) const override {
    // A request for Object falls back to the kind in the catalog. Otherwise the requested kind
    // decides, so a Texture location asked for as Sprite yields a Sprite.
    AssetKind kind = type == AssetKind::Object ? l.resourceType : type;
    if (kind == AssetKind::VideoClip) {
      // A video clip is a file reference: the file must exist where playback will read it.
      bool inBundle = false;
      for (auto& d : deps)
        if (auto* b = dynamic_cast<AssetBundle*>(d.get())) {
          AssetBundle::CheckEntryName(id);
          inBundle = true;
          // For a folder bundle the entry is checked and stored under its joined id: bundle "b"
          // with entry "v/a.mp4" gives "b/v/a.mp4".
          if (!b->zip && !ContentFiles::FileExists(b->EntryId(id))) throw ResourceLoadError("No video file '" + id + "'");
          return std::make_shared<Assets::VideoClip>(AssetName(l), b->zip ? id : b->EntryId(id));
        }
      if (!inBundle && !ContentFiles::FileExists(id)) throw ResourceLoadError("No video file '" + id + "'");
      return std::make_shared<Assets::VideoClip>(AssetName(l), id);
    }
    return Decode(kind, AssetName(l), ReadFor(id, deps), id);
  }

 private:
  std::string id_ = kBundledAssetProvider;
};

class SceneProvider final : public IResourceProvider {
 public:
  const std::string& ProviderId() const override { return id_; }
  bool CanProvide(AssetKind type, const ResourceLocation& l) const override {
    return l.resourceType == AssetKind::Scene && (type == AssetKind::Scene || type == AssetKind::Object);
  }
  std::shared_ptr<Assets::Asset> Provide(const ResourceLocation& l, const std::string& id, AssetKind,
                                         const std::vector<std::shared_ptr<Assets::Asset>>& deps) const override {
    // The requested type can be ignored, since CanProvide admits only Scene and Object and both
    // give the scene asset.
    return Decode(AssetKind::Scene, AssetName(l), ReadFor(id, deps), id);
  }

 private:
  std::string id_ = kSceneProvider;
};

}  // namespace

// The providers are built on the first call and shared from then on; callers get a plain pointer
// they must not delete. CreateLocator relies on null for an unknown id to reject a catalog.
IResourceProvider* IResourceProvider::Fixed(const std::string& providerId) {
  static AssetBundleProvider bundles;
  static BundledAssetProvider assets;
  static SceneProvider scenes;
  if (providerId == kAssetBundleProvider) return &bundles;
  if (providerId == kBundledAssetProvider) return &assets;
  if (providerId == kSceneProvider) return &scenes;
  return nullptr;
}

// Has to list the same ids that Fixed answers.
std::vector<std::string> IResourceProvider::FixedIds() {
  return {kAssetBundleProvider, kBundledAssetProvider, kSceneProvider};
}

}  // namespace Engine::Addressables
