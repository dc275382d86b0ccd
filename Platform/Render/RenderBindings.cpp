// Members scripts use on cameras, materials, textures, render textures, renderers and meshes, blits,
// immediate-mode quads and image encoding, and the drawing members of images and canvases.
#include "Platform/Render/RenderBindings.h"

#include <mutex>

#include "Platform/Assets/Material.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/MeshFilter.h"
#include "Platform/Graphics/MeshRenderer.h"
#include "Platform/Graphics/RenderTexture.h"
#include "Platform/Graphics/SortingLayer.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Input/InputBindings.h"  // rays cross as value types
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Lua/ValueTypes.h"
#include "Platform/Render/GL.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/ImageConversion.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/UIBindings.h"

namespace Engine::Render {

namespace {
// Static-only facades get a tag type to hang their statics on.
struct ImageConversionTag {};
struct GraphicsTag {};
struct GLTag {};
}  // namespace

// Does the whole registration inside one call_once: later calls do nothing, and a call made
// meanwhile on another thread waits until the first is done. If a binding throws, the flag stays
// unset and the next call starts again from the top. The steps are ordered so that a type is bound
// before a later step here extends it or names it as a base.
void RegisterRenderBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    // UI::Image and Canvas are extended below but not bound in this function, so the UI bindings
    // have to run first.
    RegisterUIBindings();
    // ScreenPointToRay, added to Camera further down, returns a ray, which scripts receive as a
    // value type of the input bindings.
    RegisterInputBindings();
    // Camera is registered in two steps: these few members now, and the rest through Extend once
    // RenderTexture is bound, since targetTexture refers to it.
    Bind<Camera>("Engine.Camera")
        .Base<Behaviour>()
        .StaticProperty("main", &Camera::main)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize);
    // Bound ahead of Texture2D, whose factory takes a format and whose format property returns
    // one.
    Bind<TextureFormat>("Engine.TextureFormat").Value("RGB24", TextureFormat::RGB24).Value("RGBA32", TextureFormat::RGBA32);
    // Values after a callable are defaults for its last parameters. A script that passes only 4
    // and 4 gets a 4 x 4 RGBA32 texture with mip false. The same holds for ReadPixels and Apply.
    // The link to the Texture base is not made here but at the end, after Texture itself is bound.
    Bind<Assets::Texture2D>("Engine.Texture2D")
        .Factory([](int w, int h, TextureFormat f, bool mip) { return std::make_shared<Assets::Texture2D>(w, h, f, mip); },
                 TextureFormat::RGBA32, false)
        .Property("width", &Assets::Texture2D::width)
        .Property("height", &Assets::Texture2D::height)
        .Property("format", &Assets::Texture2D::format)
        .Method("GetPixel", &Assets::Texture2D::GetPixel)
        .Method("SetPixel", &Assets::Texture2D::SetPixel)
        .Method("ReadPixels", &Assets::Texture2D::ReadPixels, /*recalculateMipMaps:*/ true)
        .Method("Apply", &Assets::Texture2D::Apply, true, false);
    // This factory copies an existing material into a new one; a second factory, taking a shader,
    // is added by the Extend below once Shader is bound.
    Bind<Material>("Engine.Material")
        .Factory([](const Material& source) { return std::make_shared<Material>(source); })
        .Property("name", [](const Material& m) { return m.name(); })
        .Property("mainTexture", &Material::mainTexture, &Material::SetMainTexture)
        .Field("color", &Material::color);
    Extend<UI::Image>().Property("material", &UI::Image::material, &UI::Image::SetMaterial);
    // The canvas holds its camera in a handle, so the getter unwraps it with Get() and the setter
    // assigns a plain pointer; a member pointer would show scripts the handle itself.
    Extend<Canvas>().Property("worldCamera", [](const Canvas& c) { return c.worldCamera.Get(); },
                              [](Canvas& c, Camera* cam) { c.worldCamera = cam; });
    Bind<CameraClearFlags>("Engine.CameraClearFlags")
        .Value("Skybox", CameraClearFlags::Skybox)
        .Value("SolidColor", CameraClearFlags::SolidColor)
        .Value("Depth", CameraClearFlags::Depth)
        .Value("Nothing", CameraClearFlags::Nothing);
    Bind<Texture>("Engine.Texture")
        .Property("width", &Texture::width)
        .Property("height", &Texture::height)
        .Field("filterMode", &Texture::filterMode)
        .Field("wrapMode", &Texture::wrapMode);
    Bind<RenderTextureFormat>("Engine.RenderTextureFormat")
        .Value("ARGB32", RenderTextureFormat::ARGB32)
        .Value("Depth", RenderTextureFormat::Depth)
        .Value("Default", RenderTextureFormat::Default);
    // Texture has to be bound before this, as it is the base that supplies width, height and the
    // filter and wrap modes. Given only a size, the factory and GetTemporary both use depth 0 and
    // the Default format, so the two sets of defaults should be changed together.
    Bind<RenderTexture>("Engine.RenderTexture")
        .Base<Texture>()
        .Factory([](int w, int h, int depth, RenderTextureFormat f) { return std::make_shared<RenderTexture>(w, h, depth, f); }, 0,
                 RenderTextureFormat::Default)
        .Property("depth", &RenderTexture::depth)
        .Property("format", &RenderTexture::format)
        .Method("Create", &RenderTexture::Create)
        .Method("Release", &RenderTexture::Release)
        .Method("IsCreated", &RenderTexture::IsCreated)
        .StaticProperty("active", &RenderTexture::active, &RenderTexture::SetActive)
        .StaticMethod("GetTemporary", &RenderTexture::GetTemporary, 0, RenderTextureFormat::Default)
        .StaticMethod("ReleaseTemporary", &RenderTexture::ReleaseTemporary);
    // Adds to the Camera bound above; RenderTexture, the type of targetTexture, is known by now.
    Extend<Camera>()
        .Field("clearFlags", &Camera::clearFlags)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("targetTexture", &Camera::targetTexture)
        .Property("pixelWidth", &Camera::pixelWidth)
        .Property("pixelHeight", &Camera::pixelHeight)
        .Property("aspect", &Camera::aspect)
        .StaticProperty("allCameras", &Camera::allCameras)
        .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
        .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
        .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
        .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
        .Method("ScreenPointToRay", &Camera::ScreenPointToRay)
        .Method("Render", &Camera::Render);
    Bind<Shader>("Engine.Shader").StaticMethod("Find", &Shader::Find).Property("name", &Shader::name);
    // The factory here joins the copying one, so a material can be made from another material or
    // from a shader.
    Extend<Material>()
        .Factory([](const std::shared_ptr<Shader>& shader) { return std::make_shared<Material>(shader); })
        .Property("shader", &Material::shader, &Material::SetShader)
        .Method("HasProperty", &Material::HasProperty)
        .Method("GetTexture", &Material::GetTexture)
        .Method("SetTexture", &Material::SetTexture)
        .Method("GetColor", &Material::GetColor)
        .Method("SetColor", &Material::SetColor)
        .Method("GetFloat", &Material::GetFloat)
        .Method("SetFloat", &Material::SetFloat)
        .Method("SetPass", [](const std::shared_ptr<Material>& m, int) {
          // The pass number is ignored: whatever index the script gives, the material goes to GL
          // and the answer is true.
          GL::SetPass(m);
          return true;
        });
    // Spelled in full because Engine::Render has a Renderer of its own, the one that draws frames.
    // This binding has to come before MeshRenderer, which names it as base.
    Bind<Engine::Renderer>("Engine.Renderer")
        .Base<Behaviour>()
        .Field("sortingOrder", &Engine::Renderer::sortingOrder)
        .Field("sortingLayerID", &Engine::Renderer::sortingLayerID)
        .Property("sortingLayerName", &Engine::Renderer::sortingLayerName, &Engine::Renderer::SetSortingLayerName)
        .Property("sharedMaterial", &Engine::Renderer::sharedMaterial, &Engine::Renderer::SetSharedMaterial)
        .Property("material", &Engine::Renderer::material, &Engine::Renderer::SetMaterial)
        .Property("bounds", &Engine::Renderer::bounds);
    Extend<SpriteRenderer>().Field("flipX", &SpriteRenderer::flipX).Field("flipY", &SpriteRenderer::flipY);
    // The vertex arrays are exposed as plain fields, so a script's assignment reaches the mesh
    // without passing through a setter; RecalculateBounds is a separate call.
    Bind<Mesh>("Engine.Mesh")
        .Factory([] { return std::make_shared<Mesh>(); })
        .Field("vertices", &Mesh::vertices)
        .Field("uv", &Mesh::uv)
        .Field("colors", &Mesh::colors)
        .Field("triangles", &Mesh::triangles)
        .Property("vertexCount", &Mesh::vertexCount)
        .Property("bounds", &Mesh::bounds)
        .Method("Clear", &Mesh::Clear)
        .Method("RecalculateBounds", &Mesh::RecalculateBounds);
    // sharedMesh and mesh have separate getters and setters, so they must not be folded into one
    // property.
    Bind<MeshFilter>("Engine.MeshFilter")
        .Base<Component>()
        .Property("sharedMesh", &MeshFilter::sharedMesh, &MeshFilter::SetSharedMesh)
        .Property("mesh", &MeshFilter::mesh, &MeshFilter::SetMesh);
    // Has no members of its own; what scripts use on it comes through the Renderer base.
    Bind<MeshRenderer>("Engine.MeshRenderer").Base<Engine::Renderer>();
    Bind<SortingLayer>("Engine.SortingLayer")
        .StaticMethod("NameToID", &SortingLayer::NameToID)
        .StaticMethod("IDToName", &SortingLayer::IDToName)
        .StaticMethod("GetLayerValueFromID", &SortingLayer::GetLayerValueFromID);
    // The default quality of 75 is repeated here and in the Texture2D method below, because a C++
    // default argument does not carry over to a bound callable. Keep both equal to the one in the
    // header. Values outside 1..100 are clamped by the encoder.
    Bind<ImageConversionTag>("Engine.ImageConversion")
        .StaticMethod("EncodeToPNG", [](const Assets::Texture2D& t) { return ImageConversion::EncodeToPNG(t); })
        .StaticMethod("EncodeToJPG", [](const Assets::Texture2D& t, int q) { return ImageConversion::EncodeToJPG(t, q); }, 75);
    // Blit is registered twice under one name, with two arguments and with three, the third being
    // the material to draw with. Lambdas fix the parameter list of each form.
    Bind<GraphicsTag>("Engine.Graphics")
        .StaticMethod("Blit", [](const std::shared_ptr<Texture>& s, const std::shared_ptr<RenderTexture>& d) { Graphics::Blit(s, d); })
        .StaticMethod("Blit", [](const std::shared_ptr<Texture>& s, const std::shared_ptr<RenderTexture>& d,
                                 const std::shared_ptr<Material>& m) { Graphics::Blit(s, d, m); })
        .StaticMethod("CopyTexture", [](const std::shared_ptr<Texture>& s, const std::shared_ptr<Texture>& d) {
          Graphics::CopyTexture(s, d);
        });
    // The current matrix and the vertices between Begin and End are GL's own state, so scripts
    // must call these in sequence. The lambdas give Clear, TexCoord and Vertex one fixed signature
    // each; note that Clear takes the depth flag before the colour flag.
    Bind<GLTag>("Engine.GL")
        .StaticMethod("Clear", [](bool depth, bool color, Color c) { GL::Clear(depth, color, c); })
        .StaticMethod("PushMatrix", &GL::PushMatrix)
        .StaticMethod("PopMatrix", &GL::PopMatrix)
        .StaticMethod("LoadIdentity", &GL::LoadIdentity)
        .StaticMethod("LoadOrtho", &GL::LoadOrtho)
        .StaticMethod("LoadPixelMatrix", &GL::LoadPixelMatrix)
        .StaticMethod("Begin", &GL::Begin)
        .StaticMethod("End", &GL::End)
        .StaticMethod("Color", &GL::Color)
        .StaticMethod("TexCoord2", &GL::TexCoord2)
        .StaticMethod("TexCoord", [](Vector3 v) { GL::TexCoord(v); })
        .StaticMethod("Vertex3", &GL::Vertex3)
        .StaticMethod("Vertex", [](Vector3 v) { GL::Vertex(v); });
    // Comes last because Texture is bound after Texture2D; only now can the base be named. The
    // encoders appear again as methods, with the same results as the static ones.
    Extend<Assets::Texture2D>()
        .Base<Texture>()
        .Method("GetPixels", &Assets::Texture2D::GetPixels)
        .Method("EncodeToPNG", [](const Assets::Texture2D& t) { return ImageConversion::EncodeToPNG(t); })
        .Method("EncodeToJPG", [](const Assets::Texture2D& t, int q) { return ImageConversion::EncodeToJPG(t, q); }, 75);
  });
}

}  // namespace Engine::Render
