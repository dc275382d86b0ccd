// Base of every loadable asset: an engine object with a kind tag, so loads can be typed without a
// run-time type lookup by name.
#pragma once

#include <string>

#include "Platform/Core/Object.h"

namespace Engine::Assets {

// Exact kinds the catalog system loads; a typed load matches kinds exactly, `Object` accepts any. The
// kinds after Scene are JSON documents read by the reader their layer registers (AssetReader.h), but for
// Settings, a record of the type registry.
enum class AssetKind {
  Object = 0, Text, Texture, Sprite, AudioClip, VideoClip, Prefab, Scene,
  AnimationClip, AnimatorController, AudioMixer, AnimationSyncData, Settings
};

const char* AssetKindName(AssetKind kind);
// The kind named by a catalog's type text ("Text", "Texture", ...); false for an unknown name.
bool TryParseAssetKind(const std::string& name, AssetKind& kind);

class Asset : public Engine::Object {
 public:
  AssetKind Kind() const { return kind_; }

 protected:
  Asset(AssetKind kind, std::string name) : Object(std::move(name)), kind_(kind) {}

 private:
  AssetKind kind_;
};

// A loaded asset of no particular kind: the raw bytes of its file.
class PlainAsset : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Object;
  PlainAsset(std::string name, std::string bytes) : Asset(kKind, std::move(name)), bytes_(std::move(bytes)) {}
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace Engine::Assets
