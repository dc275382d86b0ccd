// Sorting layers, renderers' materials, meshes and mesh renderers.
#include <algorithm>
#include <limits>
#include <vector>

#include "Platform/Core/CopyMap.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Registration/ComponentTypes.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/GraphicsTypes.h"
#include "Platform/Graphics/MeshFilter.h"
#include "Platform/Graphics/MeshGeometry.h"
#include "Platform/Graphics/MeshRenderer.h"
#include "Platform/Graphics/Renderer.h"
#include "Platform/Graphics/SortingLayer.h"
#include "Platform/Reflection/Reflect.h"

namespace Engine {

namespace {
// Keeps the table of sorting layers and gives renderers their materials and mesh geometry. A layer
// has an id, which renderers store, and a position in the list, which is its sorting value; the
// two are independent. The table is shared by the whole process and is replaced as a whole. To
// draw, a MeshRenderer takes the mesh from the MeshFilter on its object, moves the vertices to
// world space and lets AppendMesh add them to the output. Both components are also described here
// for lookup and construction by type.
struct Layer {
  std::string name;
  int id;
};
std::vector<Layer>& Layers() {
  static std::vector<Layer> layers{{"Default", 0}};
  return layers;
}
}  // namespace

// Ids are given out by position in the list, so a new list can give a name another id, and a
// renderer that stored the old id then refers to another layer.
void SortingLayer::SetLayers(const std::vector<std::string>& names) {
  std::vector<Layer> out;
  int next = 1;
  for (const auto& n : names) {
    // A repeated name is skipped without using up an id: Back, Default, Back, Front become ids 1,
    // 0 and 2 at positions 0, 1 and 2.
    if (std::any_of(out.begin(), out.end(), [&](const Layer& l) { return l.name == n; })) continue;
    out.push_back({n, n == "Default" ? 0 : next++});
  }
  // Default is present in every list; when the names leave it out it goes last and so gets the
  // highest sorting value.
  if (std::none_of(out.begin(), out.end(), [](const Layer& l) { return l.name == "Default"; })) out.push_back({"Default", 0});
  Layers() = std::move(out);
}

int SortingLayer::NameToID(const std::string& name) {
  for (const auto& l : Layers())
    if (l.name == name) return l.id;
  // An unknown name falls back to 0, the id of Default.
  return 0;
}

std::string SortingLayer::IDToName(int id) {
  for (const auto& l : Layers())
    if (l.id == id) return l.name;
  return "";
}

int SortingLayer::GetLayerValueFromID(int id) {
  const auto& layers = Layers();
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i].id == id) return static_cast<int>(i);
  // An unknown id sorts as Default. The recursion ends after one step because each list holds a
  // layer with id 0.
  return GetLayerValueFromID(0);
}

void SortingLayer::Reset() { Layers() = {{"Default", 0}}; }

std::string Renderer::sortingLayerName() const { return SortingLayer::IDToName(sortingLayerID); }
void Renderer::SetSortingLayerName(const std::string& name) { sortingLayerID = SortingLayer::NameToID(name); }

// The first call replaces the shared material with a private copy, so changing the result leaves
// other renderers alone; later calls return that same copy. Without a material, a new one is made
// from the default sprite shader.
const std::shared_ptr<Material>& Renderer::material() {
  if (!ownMaterial_) {
    sharedMaterial_ = sharedMaterial_ ? std::make_shared<Material>(*sharedMaterial_)
                                      : std::make_shared<Material>(Shader::Find("Sprites/Default"));
    ownMaterial_ = true;
  }
  return sharedMaterial_;
}

void Renderer::CopyRendererTo(Renderer& copy) const {
  copy.SetEnabled(enabled());
  copy.sortingOrder = sortingOrder;
  copy.sortingLayerID = sortingLayerID;
  // A copy keeps drawing with its own copy when the original had one.
  copy.sharedMaterial_ = ownMaterial_ && sharedMaterial_ ? std::make_shared<Material>(*sharedMaterial_) : sharedMaterial_;
  copy.ownMaterial_ = ownMaterial_;
}

// Vertices are a public field and don't update the bounds, so this has to be called after changing
// them.
void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from the first vertex instead of zero keeps the origin out: x values from 3 to 5 give
  // exactly 3 to 5.
  Vector3 mn = vertices[0], mx = vertices[0];
  for (const auto& v : vertices) mn = Vector3::Min(mn, v), mx = Vector3::Max(mx, v);
  bounds_.SetMinMax(mn, mx);
}

// Unlike Renderer::material, this makes no private copy: a mesh set on several filters stays
// shared, and an edit shows in all of them.
const std::shared_ptr<Mesh>& MeshFilter::mesh() {
  if (!mesh_) mesh_ = std::make_shared<Mesh>();
  return mesh_;
}

bool MeshFilter::CopyTo(GameObject& target, const CopyMap&) const {
  target.AddComponent<MeshFilter>().mesh_ = mesh_;
  return true;
}

Bounds MeshRenderer::bounds() const {
  auto* filter = GetComponent<MeshFilter>();
  Transform* t = transform();
  // With nothing to measure, the result is an empty box at the object's position.
  if (!filter || !filter->sharedMesh() || filter->sharedMesh()->vertices.empty()) return Bounds(t->position(), {});
  Bounds b(t->TransformPoint(filter->sharedMesh()->vertices[0]), {});
  // Transforms each vertex instead of the mesh's stored box, so the result fits a rotated object
  // and doesn't depend on RecalculateBounds; the cost grows with the vertex count.
  for (const auto& v : filter->sharedMesh()->vertices) b.Encapsulate(t->TransformPoint(v));
  return b;
}

bool MeshRenderer::Geometry(DrawGeometry& out) const {
  auto* filter = GetComponent<MeshFilter>();
  if (!filter || !filter->sharedMesh()) return false;
  const Mesh& m = *filter->sharedMesh();
  Transform* t = transform();
  std::vector<Vector3> world;
  world.reserve(m.vertices.size());
  // One position per vertex in mesh order, since AppendMesh matches colours, texture coordinates
  // and triangle indices by position.
  for (const Vector3& v : m.vertices) world.push_back(t->TransformPoint(v));
  AppendMesh(m, world, out);
  out.material = sharedMaterial();
  if (out.material) out.texture = out.material->mainTexture();
  // Geometry is appended, so this tells whether this mesh gave any triangles only if the caller
  // passed an empty output.
  return !out.indices.empty();
}

bool MeshRenderer::CopyTo(GameObject& target, const CopyMap&) const {
  CopyRendererTo(target.AddComponent<MeshRenderer>());
  return true;
}

LUMEKO_REFLECT(MeshFilter) {
  r.Name("Engine.MeshFilter").Base<Component>();
  ComponentConstructor(r);
}

LUMEKO_REFLECT(MeshRenderer) {
  r.Name("Engine.MeshRenderer");
  ComponentConstructor(r);
  r.Field("sortingOrder", &MeshRenderer::sortingOrder);
  r.Field("sortingLayerID", &MeshRenderer::sortingLayerID);
}

void RegisterGraphicsTypes() {
  // The static's initialiser runs on the first call alone, which makes further calls harmless.
  static const bool once = Reflection::Registry::AddModule("Engine.Graphics", [] {
    return std::vector{Reflection::TypeOf<MeshFilter>(), Reflection::TypeOf<MeshRenderer>()};
  });
  (void)once;
}

}  // namespace Engine
