// A prefab: a document of one root object with its children, instantiated into a scene on request.
#pragma once

#include <memory>
#include <string>

#include "Platform/Assets/Asset.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/Quaternion.h"
#include "Platform/Core/Vector3.h"

namespace Engine::Assets {

class GameObjectTemplate : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Prefab;
  GameObjectTemplate(std::string name, SceneNode root) : Asset(kKind, std::move(name)), root_(std::move(root)) {}

  const SceneNode& root() const { return root_; }
  // A new copy of the tree in `scene` (the active scene when invalid), under `parent` when given.
  GameObject& Instantiate(SceneManagement::Scene scene = {}, GameObject* parent = nullptr) const;
  // The same, placed at a world position and rotation (the root's own pose in the document is replaced).
  GameObject& Instantiate(Vector3 position, Quaternion rotation, SceneManagement::Scene scene = {},
                          GameObject* parent = nullptr) const;

 private:
  SceneNode root_;
};

// A scene asset: the document a scene load builds.
class SceneAsset : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Scene;
  SceneAsset(std::string name, SceneDocument doc) : Asset(kKind, std::move(name)), doc_(std::move(doc)) {}
  const SceneDocument& document() const { return doc_; }

 private:
  SceneDocument doc_;
};

}  // namespace Engine::Assets
