// Members scripts use on skinned mesh renderers, bind-pose matrices and the skinning data of meshes.
#include "Platform/Graphics/GraphicsBindings.h"

#include <mutex>
#include <stdexcept>

#include "Platform/Graphics/SkinnedMeshRenderer.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Render/RenderBindings.h"
#include "Platform/UI/UIBindings.h"  // BoneWeight crosses as a value type

namespace Engine {

namespace {

// Gives scripts the skinning side of the engine: matrices, the skinning data of meshes and the
// skinned renderer. Some types are bound here from scratch, while BoneWeight and Mesh are only
// extended and so must already be bound by the registrations this code includes. Matrix access by
// row or column passes through this check, which returns a valid index unchanged and throws on
// others. Indices count from 0, unlike Lua's own lists: 3 is the last column and 4 throws.
int Checked(int i, int size, const char* what) {
  if (i < 0 || i >= size) throw std::out_of_range(std::string(what) + " index out of range");
  return i;
}

}  // namespace

void RegisterGraphicsBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    // Has to come first: it binds the meshes extended below and the Renderer that
    // SkinnedMeshRenderer names as its base.
    Render::RegisterRenderBindings();
    Bind<Matrix4x4>("Engine.Matrix4x4")
        .Constructor<>()
        .StaticProperty("identity", [] { return Matrix4x4::identity(); })
        .StaticProperty("zero", [] { return Matrix4x4::zero(); })
        .StaticMethod("TRS", &Matrix4x4::TRS)
        .Property("inverse", &Matrix4x4::inverse)
        .Method("MultiplyPoint3x4", &Matrix4x4::MultiplyPoint3x4)
        .Method("MultiplyVector", &Matrix4x4::MultiplyVector)
        .Method("GetColumn", [](const Matrix4x4& m, int c) {
          Checked(c, 4, "column");
          // The second index is the column, so GetColumn(3) reads (0,3), (1,3), (2,3) and (3,3)
          // into x, y, z and w.
          return Vector4(m.Get(0, c), m.Get(1, c), m.Get(2, c), m.Get(3, c));
        })
        .Method("SetColumn", [](Matrix4x4& m, int c, Vector4 v) {
          // Checked before the first write, so a bad column leaves the matrix as it was.
          Checked(c, 4, "column");
          m.Set(0, c, v.x), m.Set(1, c, v.y), m.Set(2, c, v.z), m.Set(3, c, v.w);
        })
        .Method("Get", [](const Matrix4x4& m, int r, int c) { return m.Get(Checked(r, 4, "row"), Checked(c, 4, "column")); })
        .Method("Set", [](Matrix4x4& m, int r, int c, float v) { m.Set(Checked(r, 4, "row"), Checked(c, 4, "column"), v); })
        .Meta("__mul", [](const Matrix4x4& a, const Matrix4x4& b) { return a * b; })
        .Meta("__eq", [](const Matrix4x4& a, const Matrix4x4& b) { return a == b; });
    Extend<BoneWeight>()
        .Field("weight2", &BoneWeight::weight2)
        .Field("weight3", &BoneWeight::weight3)
        .Field("boneIndex2", &BoneWeight::boneIndex2)
        .Field("boneIndex3", &BoneWeight::boneIndex3);
    // Weights run parallel to the vertices and bind poses to the bones, so a script that changes
    // one list has to keep the other in step.
    Extend<Mesh>().Field("boneWeights", &Mesh::boneWeights).Field("bindposes", &Mesh::bindposes);
    Bind<SkinnedMeshRenderer>("Engine.SkinnedMeshRenderer")
        .Base<Engine::Renderer>()
        .Property("sharedMesh", &SkinnedMeshRenderer::sharedMesh, &SkinnedMeshRenderer::SetSharedMesh)
        .Property("bones", [](const SkinnedMeshRenderer& r) {
          // Builds a new list on each read, so changing it has no effect on the renderer until it
          // is assigned back. Entries are not filtered, because a bone's position is what ties it
          // to its bind pose.
          std::vector<Transform*> out;
          for (const auto& b : r.bones) out.push_back(b.Get());
          return out;
        }, [](SkinnedMeshRenderer& r, std::vector<Transform*> bones) {
          // Replaces the whole list, including its length; bones beyond the new end are dropped.
          r.bones.assign(bones.begin(), bones.end());
        })
        .Property("rootBone", [](const SkinnedMeshRenderer& r) { return r.rootBone.Get(); },
                  [](SkinnedMeshRenderer& r, Transform* t) { r.rootBone = t; })
        .Property("localBounds", &SkinnedMeshRenderer::localBounds)
        .Method("BakeMesh", [](const SkinnedMeshRenderer& r, const std::shared_ptr<Mesh>& m) {
          // The mesh is passed on by reference, so a null one has to be turned away before it is
          // dereferenced.
          if (!m) throw std::invalid_argument("BakeMesh needs a mesh");
          r.BakeMesh(*m);
        });
  });
}

}  // namespace Engine
