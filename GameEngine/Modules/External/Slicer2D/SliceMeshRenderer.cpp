/*
 * Turns the slicer's current fixtures into collider paths and a mesh for the object's filter.
 * Awake has to come first, since it stores the handles and fixes the bounds that Render reads.
 * Render copies the fixture points to the collider, takes its triangulation and maps the vertices
 * back to local space. ReleaseMesh serves both Render and OnDestroy.
 */
#include "GameEngine/Modules/External/Slicer2D/SliceMeshRenderer.h"

#include "GameEngine/Modules/External/Slicer2D/Slicer2D.h"
#include "Platform/Core/Registration/ComponentTypes.h"
#include "Platform/Core/Transform.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Modules::External::Slice2D {

void SliceMeshRenderer::Awake() {
  renderer = GetComponent<Engine::MeshRenderer>();
  filter = GetComponent<Engine::MeshFilter>();
  Slicer2D* s = GetComponent<Slicer2D>();
  slicer = s;
  Engine::PolygonCollider2D* c = GetComponent<Engine::PolygonCollider2D>();
  if (!c) {
    c = &gameObject()->AddComponent<Engine::PolygonCollider2D>();
    c->isTrigger = true;
  }
  collider = c;
  const Engine::Texture* texture = s ? s->mainTexture.get() : nullptr;
  // A texture without width or height counts as none, because Render divides by the extent of the
  // bounds.
  textured_ = texture && texture->width() > 0 && texture->height() > 0;
  if (!textured_)
    Engine::Debug::LogError("SliceMeshRenderer on '" + gameObject()->name() + "': the slicer has no texture; the body renders untextured");
  // A 200 x 100 pixel texture gives bounds of 2 x 1 around the object's position.
  bounds = Engine::Bounds(transform()->position(),
                          textured_ ? Engine::Vector3{texture->width() / 100.0f, texture->height() / 100.0f, 0}
                                    : Engine::Vector3{});
}

void SliceMeshRenderer::Start() {
  Slicer2D* s = slicer.Get();
  Engine::MeshRenderer* r = renderer.Get();
  if (s && r && s->mainTexture) r->material()->SetMainTexture(s->mainTexture);
}

void SliceMeshRenderer::OnDestroy() { ReleaseMesh(); }

void SliceMeshRenderer::ReleaseMesh() {
  if (!mesh) return;
  // The filter is emptied only while it still shows this mesh, so a mesh set by someone else stays
  // in place.
  if (Engine::MeshFilter* f = filter.Get(); f && f->sharedMesh() == mesh) f->SetMesh(nullptr);
  mesh.reset();
}

void SliceMeshRenderer::Render() {
  Slicer2D* s = slicer.Get();
  // Slice calls Render even after a cut that deleted the body; disposed stops the work on such an
  // object.
  if (!s || s->disposed) return;
  // Released before the collider is looked up, so an object whose collider is gone shows no old
  // mesh.
  ReleaseMesh();
  Engine::PolygonCollider2D* c = collider.Get();
  if (!c) return;
  // Setting the count first drops paths left from an earlier outline with more fixtures. A fixture
  // that is gone yields an empty path.
  c->SetPathCount(static_cast<int>(s->fixtures.size()));
  for (std::size_t i = 0; i < s->fixtures.size(); ++i) {
    Engine::PolygonCollider2D::Path path;
    for (const Engine::Vector3& p : Slicer2D::PointsOf(s->fixtures[i])) path.push_back({p.x, p.y});
    c->SetPath(static_cast<int>(i), std::move(path));
  }
  Engine::TriangleList shape = c->CreateMesh();
  mesh = std::make_shared<Engine::Mesh>("SliceMesh");
  const Engine::Vector3 lo = bounds.min(), hi = bounds.max();
  const Engine::Transform& t = *transform();
  for (const Engine::Vector3& v : shape.vertices) {
    Engine::Vector3 local = t.InverseTransformPoint({v.x, v.y, 0});
    local.z = 0;
    mesh->vertices.push_back(local);
    // Uses the world position v, not local, as the bounds are in world space. With bounds from (4,
    // 4.5) to (6, 5.5), the vertex (4.5, 5.25) gets the coordinates (0.25, 0.75).
    if (textured_) mesh->uv.push_back({(v.x - lo.x) / (hi.x - lo.x), (v.y - lo.y) / (hi.y - lo.y)});
  }
  // The indices stay valid because the loop added one vertex for each source vertex, in the same
  // order.
  mesh->triangles = std::move(shape.triangles);
  mesh->RecalculateBounds();
  if (Engine::MeshFilter* f = filter.Get()) f->SetMesh(mesh);
}

LUMEKO_REFLECT(SliceRendererBase) {
  r.Name("Lumeko.Modules.External.Slice2D.SliceRendererBase").Base<Engine::ScriptBehaviour>();
  Engine::ComponentConstructor(r);
  r.Method("Render", &SliceRendererBase::Render);
}

LUMEKO_REFLECT(SliceMeshRenderer) {
  r.Name("Lumeko.Modules.External.Slice2D.SliceMeshRenderer").Base<SliceRendererBase>();
  Engine::ComponentConstructor(r);
  r.Property("renderer", [](const SliceMeshRenderer& m) { return m.renderer.Get(); });
  r.Property("filter", [](const SliceMeshRenderer& m) { return m.filter.Get(); });
  r.Property("slicer", [](const SliceMeshRenderer& m) { return m.slicer.Get(); });
  r.Property("collider", [](const SliceMeshRenderer& m) { return m.collider.Get(); });
  r.Field("mesh", &SliceMeshRenderer::mesh);
  r.Field("bounds", &SliceMeshRenderer::bounds);
}

}  // namespace Lumeko::Modules::External::Slice2D
