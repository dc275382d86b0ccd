// Fuzz target: any bytes read as a content catalog and as a scene or prefab document. A catalog reads or
// fails with CatalogError, and so does making its locator; every key of a locator made finds its
// location. A document reads or fails with AssetFormatError; one that reads is written back as a
// document that reads to the same tree.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "GameEngine/Modules/Internal/Addressable/Runtime/CatalogReader.h"
#include "Platform/Addressables/AddressablesError.h"
#include "Platform/Assets/AssetFormatError.h"
#include "Platform/Reflection/JsonText.h"

namespace {

using Engine::Addressables::CatalogError;
using Engine::Assets::AssetFormatError;
using Engine::Assets::SceneDocument;
using Engine::Assets::SceneNode;
using Lumeko::Modules::Addressable::CatalogReader;
namespace JsonText = Engine::Reflection::JsonText;

void Check(bool condition) {
  if (!condition) std::abort();
}

void Catalog(std::string_view text) {
  std::optional<Engine::Addressables::ContentCatalogData> data;
  try {
    data = CatalogReader::Read(text);
  } catch (const CatalogError&) {
    return;
  }
  if (!data) return;
  std::shared_ptr<Engine::Addressables::ResourceLocationMap> map;
  try {
    map = data->CreateLocator();
  } catch (const CatalogError&) {
    return;
  }
  Check(map != nullptr);
  for (const auto& location : data->locations)
    for (const std::string& key : location.keys) {
      const auto* found = map->Find(key);
      Check(found && !found->empty());
    }
}

bool Finite(const Engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// False when the tree holds a coordinate JSON cannot carry (a float overflowed from a larger number).
bool WriteNode(std::string& out, const SceneNode& n) {
  if (!Finite(n.position) || !Finite(n.scale)) return false;
  auto vec = [&](const Engine::Vector3& v) {
    out += '[';
    JsonText::AppendFloat(out, v.x);
    out += ',';
    JsonText::AppendFloat(out, v.y);
    out += ',';
    JsonText::AppendFloat(out, v.z);
    out += ']';
  };
  out += "{\"name\":";
  JsonText::AppendString(out, n.name);
  out += ",\"active\":";
  out += n.active ? "true" : "false";
  out += ",\"tag\":";
  JsonText::AppendString(out, n.tag);
  out += ",\"layer\":";
  JsonText::AppendInt(out, n.layer);
  out += ",\"position\":";
  vec(n.position);
  out += ",\"scale\":";
  vec(n.scale);
  out += ",\"components\":[";
  for (std::size_t i = 0; i < n.components.size(); ++i) out += (i ? "," : "") + n.components[i].json;
  out += "],\"children\":[";
  for (std::size_t i = 0; i < n.children.size(); ++i) {
    if (i) out += ',';
    if (!WriteNode(out, n.children[i])) return false;
  }
  out += "]}";
  return true;
}

bool Same(const Engine::Vector3& a, const Engine::Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool Same(const SceneNode& a, const SceneNode& b) {
  if (a.name != b.name || a.active != b.active || a.tag != b.tag || a.layer != b.layer) return false;
  if (!Same(a.position, b.position) || !Same(a.scale, b.scale)) return false;
  if (a.components.size() != b.components.size() || a.children.size() != b.children.size()) return false;
  for (std::size_t i = 0; i < a.components.size(); ++i)
    if (a.components[i].type != b.components[i].type || a.components[i].json != b.components[i].json) return false;
  for (std::size_t i = 0; i < a.children.size(); ++i)
    if (!Same(a.children[i], b.children[i])) return false;
  return true;
}

void Document(std::string_view text) {
  SceneDocument doc;
  try {
    doc = CatalogReader::ReadDocument(text);
  } catch (const AssetFormatError&) {
    return;
  }
  std::string out = "{\"name\":";
  JsonText::AppendString(out, doc.name);
  out += ",\"objects\":[";
  for (std::size_t i = 0; i < doc.roots.size(); ++i) {
    if (i) out += ',';
    if (!WriteNode(out, doc.roots[i])) return;
  }
  out += "]}";
  SceneDocument again = CatalogReader::ReadDocument(out);
  Check(again.name == doc.name && again.roots.size() == doc.roots.size());
  for (std::size_t i = 0; i < doc.roots.size(); ++i) Check(Same(again.roots[i], doc.roots[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool installed = [] {
    CatalogReader::Install();
    return true;
  }();
  (void)installed;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Catalog(text);
  Document(text);
  // The installed readers: whatever fails is the platform layer's own error type.
  try {
    (void)Engine::Addressables::ContentCatalogData::Parse(text);
  } catch (const CatalogError&) {
  }
  try {
    (void)SceneDocument::Parse("fuzz", text);
  } catch (const AssetFormatError&) {
  }
  return 0;
}
