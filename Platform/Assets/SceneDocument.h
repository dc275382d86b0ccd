// The object tree of a prefab or scene document, and the one reader that turns document text into it.
//
// The document text is JSON (see Platform/Addressables/README.md); this layer holds no JSON reader of
// its own, so the layer that owns the project's JSON library installs one with SetReader.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/Scene.h"
#include "Platform/Core/Vector3.h"

namespace Engine {
class GameObject;
}

namespace Engine::Assets {

class Asset;
enum class AssetKind;

// One component of a document object: its registered type name and its JSON object as text.
struct ComponentData {
  std::string type;
  std::string json;
};

struct SceneNode {
  std::string id;  // names the object for references within its document ("" for none)
  std::string name = "GameObject";
  bool active = true;
  std::string tag = "Untagged";
  int layer = 0;
  Vector3 position{};
  Vector3 rotation{};  // local Euler angles, degrees
  Vector3 scale{1, 1, 1};
  // The object's "rectTransform" member as JSON text (a UI object); empty for a plain transform.
  std::string rectTransform;
  std::vector<ComponentData> components;
  std::vector<SceneNode> children;
};

struct SceneDocument {
  std::string name;
  std::vector<SceneNode> roots;

  using Reader = std::function<SceneDocument(std::string_view text)>;
  static void SetReader(Reader reader);
  // Throws AssetFormatError when no reader is installed or the reader fails.
  static SceneDocument Parse(std::string_view name, std::string_view text);

  // Components are made only by factories registered under their type name; a document naming any
  // other type gets a warning and no component. A factory that throws is logged; the build goes on.
  using ComponentFactory = std::function<void(GameObject& owner, const ComponentData& data)>;
  static void RegisterComponentFactory(const std::string& type, ComponentFactory factory);
  static void UnregisterComponentFactory(const std::string& type);
  // Makes the objects of nodes with a rectTransform: the UI layer's transform, put under `parent` (when
  // given) and given its values. Without a maker they get a plain transform.
  using RectObjectMaker = std::function<GameObject&(const SceneNode& node, SceneManagement::Scene scene, GameObject* parent)>;
  static void SetRectObjectMaker(RectObjectMaker maker);

  // Builds the node under `parent` (a root of `scene` when null); returns the new object.
  static GameObject& Build(const SceneNode& node, GameObject* parent, SceneManagement::Scene scene);
  // Builds every root of a document in one go, so references may cross roots.
  static void BuildAll(const std::vector<SceneNode>& roots, SceneManagement::Scene scene);

  // References within a document: a factory asks for the object of a node id, and `use` runs once the
  // whole document is built (before its objects wake), with the object or null (warned) when no node
  // has that id. Outside a build it runs at once with null.
  static void WhenBuilt(const std::string& id, std::function<void(GameObject*)> use);

  // References to assets by address, through the loader the asset layer installs; null when none is
  // installed or the address gives nothing.
  using AssetLoader = std::function<std::shared_ptr<Asset>(const std::string& address, AssetKind kind)>;
  static void SetAssetLoader(AssetLoader loader);
  static std::shared_ptr<Asset> LoadAsset(const std::string& address, AssetKind kind);
};

}  // namespace Engine::Assets
