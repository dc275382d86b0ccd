// The object tree of a prefab or scene document, and the one reader that turns document text into it.
//
// The document text is JSON (see Platform/Addressables/README.md); this layer holds no JSON reader of
// its own, so the layer that owns the project's JSON library installs one with SetReader.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/Scene.h"
#include "Platform/Core/Vector3.h"

namespace Engine {
class GameObject;
}

namespace Engine::Assets {

struct SceneNode {
  std::string name = "GameObject";
  bool active = true;
  std::string tag = "Untagged";
  int layer = 0;
  Vector3 position{};
  Vector3 scale{1, 1, 1};
  std::vector<SceneNode> children;
};

struct SceneDocument {
  std::string name;
  std::vector<SceneNode> roots;

  using Reader = std::function<SceneDocument(std::string_view text)>;
  static void SetReader(Reader reader);
  // Throws AssetFormatError when no reader is installed or the reader fails.
  static SceneDocument Parse(std::string_view name, std::string_view text);

  // Builds the node under `parent` (a root of `scene` when null); returns the new object.
  static GameObject& Build(const SceneNode& node, GameObject* parent, SceneManagement::Scene scene);
};

}  // namespace Engine::Assets
