/*
 * Turns catalog and document JSON into plain data structures, checking members as it goes and
 * throwing at the first one that does not fit. Both readers parse the text into an LKJson tree and
 * then pull values out through shared helpers, which take the exception type as a template
 * argument so that catalog and document faults stay distinguishable. Documents are built
 * recursively, one node per object. Install passes the readers to the platform as callbacks and
 * must run before the platform has to parse either format.
 */
#include "GameEngine/Modules/Internal/Addressable/Runtime/CatalogReader.h"

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
#include "Platform/Addressables/AddressablesError.h"
#include "Platform/Assets/AssetFormatError.h"

namespace Lumeko::Modules::Addressable {

using Engine::Addressables::CatalogError;

namespace {

// A missing member and an explicit null are treated alike: an error if required, otherwise an
// empty string. A value of another kind throws even when the member is optional. The what argument
// only labels the message.
template <class E>
std::string Text(const LKJsonObject& o, std::string_view key, bool required, const char* what) {
  const LKJsonObject* v = o.Find(key);
  if (!v || v->IsNull()) {
    if (required) throw E(std::string(what) + ": member \"" + std::string(key) + "\" is missing");
    return {};
  }
  if (!v->StringPtr()) throw E(std::string(what) + ": member \"" + std::string(key) + "\" is not a text");
  return *v->StringPtr();
}

// Optional list: absent or null gives an empty vector, but a single entry that is not a text
// rejects the whole list.
template <class E>
std::vector<std::string> Texts(const LKJsonObject& o, std::string_view key, const char* what) {
  std::vector<std::string> out;
  const LKJsonObject* v = o.Find(key);
  if (!v || v->IsNull()) return out;
  const LKJsonList* list = v->AsList();
  if (!list) throw E(std::string(what) + ": member \"" + std::string(key) + "\" is not a list");
  for (const LKJsonObject& e : *list) {
    if (!e.StringPtr()) throw E(std::string(what) + ": \"" + std::string(key) + "\" holds a non-text");
    out.push_back(*e.StringPtr());
  }
  return out;
}

// JSON numbers arrive as either integer or float, so both are tried; without the first test a
// coordinate written as 1 instead of 1.0 would be refused.
double Number(const LKJsonObject& v) {
  if (auto i = v.IntegerValue()) return static_cast<double>(*i);
  if (auto d = v.FloatValue()) return *d;
  throw Engine::Assets::AssetFormatError("Document: a coordinate is not a number");
}

// The default applies only to an absent or null member. A list of two or four numbers throws
// instead of being padded or cut.
Engine::Vector3 Vec(const LKJsonObject& o, std::string_view key, Engine::Vector3 def) {
  const LKJsonObject* v = o.Find(key);
  if (!v || v->IsNull()) return def;
  const LKJsonList* l = v->AsList();
  if (!l || l->size() != 3) throw Engine::Assets::AssetFormatError("Document: \"" + std::string(key) + "\" needs 3 numbers");
  return {static_cast<float>(Number((*l)[0])), static_cast<float>(Number((*l)[1])), static_cast<float>(Number((*l)[2]))};
}

// Builds one node and, through its children, the whole subtree below it. Any fault in a descendant
// throws, so a partly read tree is never returned.
Engine::Assets::SceneNode Node(const LKJsonObject& o, int depth) {
  using Engine::Assets::AssetFormatError;
  // Bounds the recursion, and with it the stack use, for deeply nested input. Roots start at depth
  // 0, so 65 levels are accepted and the next one throws.
  if (depth > 64) throw AssetFormatError("Document: objects nested too deeply");
  if (!o.IsDictionary()) throw AssetFormatError("Document: an object entry is not a JSON object");
  Engine::Assets::SceneNode n;
  n.id = Text<AssetFormatError>(o, "id", false, "Document");
  // An empty name or tag leaves the default of SceneNode in place instead of overwriting it with
  // an empty string.
  if (auto name = Text<AssetFormatError>(o, "name", false, "Document"); !name.empty()) n.name = name;
  if (auto tag = Text<AssetFormatError>(o, "tag", false, "Document"); !tag.empty()) n.tag = tag;
  // Unlike the text members, an "active" or "layer" of the wrong kind is ignored and the default
  // kept.
  if (const LKJsonObject* a = o.Find("active"); a && a->BoolValue()) n.active = *a->BoolValue();
  if (const LKJsonObject* l = o.Find("layer"); l && l->IntegerValue()) n.layer = static_cast<int>(*l->IntegerValue());
  n.position = Vec(o, "position", {});
  n.rotation = Vec(o, "rotation", {});
  // Scale falls back to 1 on each axis, since a zero default would collapse the object.
  n.scale = Vec(o, "scale", {1, 1, 1});
  if (const LKJsonObject* r = o.Find("rectTransform"); r && !r->IsNull()) {
    if (!r->IsDictionary()) throw AssetFormatError("Document: \"rectTransform\" is not a JSON object");
    // Stored as JSON text again, so the node does not depend on the parsed tree, which ends with
    // ReadDocument.
    n.rectTransform = LKJson::Serialize(*r);
  }
  if (const LKJsonObject* cs = o.Find("components"); cs && !cs->IsNull()) {
    const LKJsonList* list = cs->AsList();
    if (!list) throw AssetFormatError("Document: \"components\" is not a list");
    for (const LKJsonObject& c : *list) {
      if (!c.IsDictionary()) throw AssetFormatError("Document: a component is not a JSON object");
      // Only "type" is interpreted here. The complete component object, "type" included, is kept
      // as text, so its other members are not checked at this point.
      n.components.push_back({Text<AssetFormatError>(c, "type", true, "Document component"), LKJson::Serialize(c)});
    }
  }
  if (const LKJsonObject* c = o.Find("children"); c && !c->IsNull()) {
    const LKJsonList* list = c->AsList();
    if (!list) throw AssetFormatError("Document: \"children\" is not a list");
    for (const LKJsonObject& child : *list) n.children.push_back(Node(child, depth + 1));
  }
  return n;
}

}  // namespace

// Parser exceptions are rethrown as CatalogError, so callers need to handle one type for bad text
// and bad structure.
std::optional<Engine::Addressables::ContentCatalogData> CatalogReader::Read(std::string_view text) {
  LKJsonObject root;
  try {
    root = LKJson::DeserializeWithoutWrapper(text);
  } catch (const std::exception& e) {
    throw CatalogError(std::string("Catalog is not JSON: ") + e.what());
  }
  // A null root is reported as nullopt rather than an error: LoadCatalog logs it and returns null,
  // while the callback set by Install turns it into a CatalogError.
  if (root.IsNull()) return std::nullopt;
  if (!root.IsDictionary()) throw CatalogError("Catalog is not a JSON object");
  Engine::Addressables::ContentCatalogData data;
  data.locatorId = Text<CatalogError>(root, "locatorId", false, "Catalog");
  data.appId = Text<CatalogError>(root, "appId", false, "Catalog");
  data.providerIds = Texts<CatalogError>(root, "providers", "Catalog");
  const LKJsonObject* locs = root.Find("locations");
  // The one required member at the top level; an empty list passes and yields a catalog without
  // locations.
  if (!locs || !locs->AsList()) throw CatalogError("Catalog: member \"locations\" is missing or not a list");
  for (const LKJsonObject& l : *locs->AsList()) {
    if (!l.IsDictionary()) throw CatalogError("Catalog: a location is not a JSON object");
    Engine::Addressables::CatalogLocationEntry e;
    e.keys = Texts<CatalogError>(l, "keys", "Catalog location");
    // Id and provider must be present as texts, but an empty string passes this check. Keys and
    // dependencies may be left out.
    e.internalId = Text<CatalogError>(l, "id", true, "Catalog location");
    e.providerId = Text<CatalogError>(l, "provider", true, "Catalog location");
    if (auto t = Text<CatalogError>(l, "type", false, "Catalog location"); !t.empty()) e.resourceType = t;
    e.dataKind = Text<CatalogError>(l, "data", false, "Catalog location");
    e.dependencies = Texts<CatalogError>(l, "deps", "Catalog location");
    data.locations.push_back(std::move(e));
  }
  return data;
}

// There is no nullopt case here: a null root fails the dictionary test and throws like any other
// wrong root.
Engine::Assets::SceneDocument CatalogReader::ReadDocument(std::string_view text) {
  using Engine::Assets::AssetFormatError;
  LKJsonObject root;
  try {
    root = LKJson::DeserializeWithoutWrapper(text);
  } catch (const std::exception& e) {
    throw AssetFormatError(std::string("Document is not JSON: ") + e.what());
  }
  if (!root.IsDictionary()) throw AssetFormatError("Document is not a JSON object");
  Engine::Assets::SceneDocument doc;
  doc.name = Text<AssetFormatError>(root, "name", false, "Document");
  const LKJsonObject* objs = root.Find("objects");
  if (!objs || !objs->AsList()) throw AssetFormatError("Document: member \"objects\" is missing or not a list");
  // Root order follows the list in the JSON, as child order does inside Node.
  for (const LKJsonObject& o : *objs->AsList()) doc.roots.push_back(Node(o, 0));
  return doc;
}

void CatalogReader::Install() {
  // The platform callback has to return a catalog by value and has no way to say "nothing there",
  // hence the exception for an empty result.
  Engine::Addressables::ContentCatalogData::SetReader([](std::string_view text) {
    auto data = Read(text);
    if (!data) throw CatalogError("Catalog text holds no JSON value");
    return std::move(*data);
  });
  Engine::Assets::SceneDocument::SetReader([](std::string_view text) { return ReadDocument(text); });
  // Assets a document names by address are tracked like every other load of the active scene.
  Engine::Assets::SceneDocument::SetAssetLoader([](const std::string& address, Engine::Assets::AssetKind kind) {
    return AddressablesManager::LoadAsset(address, kind, LoadType::Follow);
  });
}

}  // namespace Lumeko::Modules::Addressable
