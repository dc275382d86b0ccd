// Members scripts use on cameras, materials and textures, and the drawing members of images and canvases.
#include "Platform/Render/RenderBindings.h"

#include <mutex>

#include "Platform/Assets/Material.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Lua/ValueTypes.h"
#include "Platform/Render/Camera.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/UIBindings.h"

namespace Engine::Render {

void RegisterRenderBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    RegisterUIBindings();
    Bind<Camera>("Engine.Camera")
        .Base<Behaviour>()
        .StaticProperty("main", &Camera::main)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize);
    Bind<TextureFormat>("Engine.TextureFormat").Value("RGB24", TextureFormat::RGB24).Value("RGBA32", TextureFormat::RGBA32);
    Bind<Assets::Texture2D>("Engine.Texture2D")
        .Factory([](int w, int h, TextureFormat f, bool mip) { return std::make_shared<Assets::Texture2D>(w, h, f, mip); },
                 TextureFormat::RGBA32, false)
        .Property("width", &Assets::Texture2D::width)
        .Property("height", &Assets::Texture2D::height)
        .Property("format", &Assets::Texture2D::format)
        .Method("GetPixel", &Assets::Texture2D::GetPixel)
        .Method("SetPixel", &Assets::Texture2D::SetPixel)
        .Method("ReadPixels", &Assets::Texture2D::ReadPixels)
        .Method("Apply", &Assets::Texture2D::Apply, true, false);
    Bind<Material>("Engine.Material")
        .Factory([](const Material& source) { return std::make_shared<Material>(source); })
        .Property("name", [](const Material& m) { return m.name(); })
        .Property("mainTexture", &Material::mainTexture, &Material::SetMainTexture)
        .Field("color", &Material::color);
    Extend<UI::Image>().Property("material", &UI::Image::material, &UI::Image::SetMaterial);
    Extend<Canvas>().Property("worldCamera", [](const Canvas& c) { return c.worldCamera.Get(); },
                              [](Canvas& c, Camera* cam) { c.worldCamera = cam; });
  });
}

}  // namespace Engine::Render
