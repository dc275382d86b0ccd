// The script-visible members of the runtime atlas.
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasBindings.h"

#include <mutex>

#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlas.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasMgr.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicImage.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicSprite.h"
#include "Platform/Core/CoreBindings.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Render/RenderBindings.h"
#include "Platform/UI/UIBindings.h"

namespace Orbitex {

// The flag makes a second call return without binding anything, and a concurrent first call waits
// until the binding is done. If the lambda throws, the flag stays unset and the next call runs all
// the bindings again from the start.
void RegisterDynamicAtlasBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    // Platform types are registered ahead of the classes below, which name them as method
    // arguments and as bases.
    Engine::RegisterCoreBindings();
    Engine::RegisterUIBindings();
    Engine::Render::RegisterRenderBindings();  // Texture2D
    Bind<DynamicAtlasGroup>("Orbitex.DynamicAtlasGroup")
        .Value("Size_256", DynamicAtlasGroup::Size_256)
        .Value("Size_512", DynamicAtlasGroup::Size_512)
        .Value("Size_1024", DynamicAtlasGroup::Size_1024)
        .Value("Size_2048", DynamicAtlasGroup::Size_2048);
    // The trailing false on RemoveTexture repeats the header's default for clearRange, because a
    // member function pointer does not carry default arguments. The two must be kept equal.
    Bind<DynamicAtlas>("Orbitex.DynamicAtlas")
        .Method("SetTexture", &DynamicAtlas::SetTexture)
        .Method("GetTeture", &DynamicAtlas::GetTeture)
        .Method("RemoveTexture", &DynamicAtlas::RemoveTexture, false)
        .Method("Clear", &DynamicAtlas::Clear);
    // The lambdas turn references into pointers without passing on ownership: an atlas still
    // belongs to the manager's map.
    Bind<DynamicAtlasMgr>("Orbitex.DynamicAtlasMgr")
        .StaticProperty("S", [] { return &DynamicAtlasMgr::S(); })
        .Method("GetDynamicAtlas", [](DynamicAtlasMgr& m, DynamicAtlasGroup g) { return &m.GetDynamicAtlas(g); })
        .Method("ClearAllCache", &DynamicAtlasMgr::ClearAllCache);
    // A script should set atlasGroup before the image takes its atlas; a later write changes the
    // field but not the atlas, since DynamicAtlasUser keeps the first one.
    Bind<DynamicImage>("Orbitex.DynamicImage")
        .Base<Engine::UI::Image>()
        .Field("atlasGroup", &DynamicImage::atlasGroup)
        .Method("SetImage", &DynamicImage::SetImage)
        .Method("RemoveImage", &DynamicImage::RemoveImage, false)
        .StaticMethod("SaveTextureToFile", &DynamicImage::SaveTextureToFile);
    Bind<DynamicSprite>("Orbitex.DynamicSprite")
        .Base<Engine::ScriptBehaviour>()
        .Field("sprite", &DynamicSprite::sprite)
        .Field("atlasGroup", &DynamicSprite::atlasGroup)
        .Method("SetImage", &DynamicSprite::SetImage)
        .Method("RemoveImage", &DynamicSprite::RemoveImage, false)
        .Method("OnChangeSprite", &DynamicSprite::OnChangeSprite)
        .StaticMethod("SaveTextureToFile", &DynamicSprite::SaveTextureToFile);
  });
}

}  // namespace Orbitex
