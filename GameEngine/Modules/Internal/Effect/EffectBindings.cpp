// The script-visible members of MeshSprite, DrawTexture and EffectRipple.
#include "GameEngine/Modules/Internal/Effect/EffectBindings.h"

#include <mutex>
#include <optional>
#include <vector>

#include "GameEngine/Modules/Internal/Effect/DrawTexture.h"
#include "GameEngine/Modules/Internal/Effect/EffectRipple.h"
#include "GameEngine/Modules/Internal/Effect/MeshSprite.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Render/RenderBindings.h"

namespace Lumeko::Modules::Effect {

// The quoted names are what scripts see, so a C++ member can be renamed freely as long as its
// string stays the same.
void RegisterEffectBindings() {
  static std::once_flag once;
  // Repeated calls return at once, and a call from a second thread waits until the first has
  // finished registering.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    using Engine::Vector2;
    using Engine::Vector3;
    // Runs ahead of the classes below, one of which hands scripts a render texture.
    Engine::Render::RegisterRenderBindings();

    Bind<MeshSpriteType>("Lumeko.Modules.MeshSpriteType")
        .Value("Mesh", MeshSpriteType::Mesh)
        .Value("Triangles", MeshSpriteType::Triangles);
    using M = MeshSprite;
    // SetMeshData is bound twice under one name, so each cast picks the overload whose address is
    // meant. The three empty optionals are the defaults for the last three parameters; they have
    // to be given here because a member pointer carries no default arguments.
    Bind<M>("Lumeko.Modules.MeshSprite")
        .Base<Engine::ScriptBehaviour>()
        .Method("GetMesh", &M::GetMesh)
        .Method("GetMaterial", &M::GetMaterial)
        .Method("UpdateMeshData", &M::UpdateMeshData)
        .Method("SetTexture", &M::SetTexture)
        .Method("SetMeshData",
                static_cast<void (M::*)(std::vector<Vector3>, std::vector<Vector2>, std::vector<int>)>(&M::SetMeshData))
        .Method("SetMeshData",
                static_cast<void (M::*)(int, int, std::optional<float>, std::optional<float>, std::optional<Vector2>)>(
                    &M::SetMeshData),
                std::optional<float>{}, std::optional<float>{}, std::optional<Vector2>{})
        .Method("SetUVs", &M::SetUVs)
        .Method("GetUVs", &M::GetUVs)
        .Method("SetTriangles", &M::SetTriangles)
        .Method("GetTriangles", &M::GetTriangles)
        .Method("SetVertices", &M::SetVertices)
        .Method("GetVertices", &M::GetVertices)
        .Method("SetSize", &M::SetSize)
        .Method("SetAnchor", &M::SetAnchor)
        .Field("anchor", &M::anchor)
        .Field("col", &M::col)
        .Field("height", &M::height)
        .Field("meshSpriteType", &M::meshSpriteType)
        .Field("row", &M::row)
        .Field("texture", &M::texture)
        .Field("triangles", &M::triangles)
        .Field("uvs", &M::uvs)
        .Field("vertices", &M::vertices)
        .Field("width", &M::width);

    // `rt` and `spr` are left out, so scripts reach the target through GetRenderTexture. Setting
    // the `anchor` field does not rebuild the placeholder as SetAnchor does, and a `size` set
    // after waking does not resize the target, which is made once in Awake.
    Bind<DrawTexture>("Lumeko.Modules.Effect.DrawTexture")
        .Base<Engine::ScriptBehaviour>()
        .Method("SetAnchor", &DrawTexture::SetAnchor)
        .Method("GetRenderTexture", &DrawTexture::GetRenderTexture)
        .Method("Clear", &DrawTexture::Clear)
        .Method("Release", &DrawTexture::Release)
        .Method("Draw", &DrawTexture::Draw)
        .Field("anchor", &DrawTexture::anchor)
        .Field("size", &DrawTexture::size);

    using R = EffectRipple;
    // The 512 and 10 repeat the defaults declared in the header and must be changed together with
    // them. The fields are plain here as well: setting `texture` or `gridSize` rebuilds nothing
    // until SetTexture runs, and a new strength reaches the damping factor only through
    // SetRippleStrength.
    Bind<R>("Lumeko.Modules.Effect.EffectRipple")
        .Base<Engine::ScriptBehaviour>()
        .Method("SetTexture", &R::SetTexture)
        .Method("SetAnchor", &R::SetAnchor)
        .Method("SetRippleStrength", &R::SetRippleStrength)
        .Method("DoTouch", static_cast<void (R::*)(Vector3, float, float)>(&R::DoTouch), 512.f, 10.f)
        .Method("DoTouch", static_cast<void (R::*)(float, float)>(&R::DoTouch), 512.f, 10.f)
        .Field("anchor", &R::anchor)
        .Field("gridSize", &R::gridSize)
        .Field("rippleStrength", &R::rippleStrength)
        .Field("texture", &R::texture)
        .Field("textureScale", &R::textureScale);
  });
}

}  // namespace Lumeko::Modules::Effect
