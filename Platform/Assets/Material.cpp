// Shader names to pipelines, and the named properties of materials.
#include "Platform/Assets/Material.h"

#include <mutex>
#include <set>

#include "Platform/Assets/Shader.h"
#include "Platform/Log/Debug.h"

namespace Engine {

namespace {
// Used both to pick the pipeline and to pick the sampled property in Find, so the two stay in
// step.
constexpr const char* kRenderTextureShader = "Lumeko/RenderTexture";

// The result alone cannot reveal an unknown name, since the fallback is also the pipeline of
// "Sprites/Default"; hence the separate flag.
ShaderPipeline PipelineOf(const std::string& name, bool& known) {
  known = true;
  if (name == "Unlit/Texture") return ShaderPipeline::Opaque;
  if (name == "Sprites/Default" || name == "UI/Default" || name == "Unlit/Transparent" || name == kRenderTextureShader)
    return ShaderPipeline::AlphaBlended;
  known = false;
  return ShaderPipeline::AlphaBlended;
}
}  // namespace

bool Shader::IsKnown(const std::string& name) {
  bool known = false;
  PipelineOf(name, known);
  return known;
}

// Never returns null. Each call makes a new Shader, so compare shaders by name, not by pointer.
std::shared_ptr<Shader> Shader::Find(const std::string& name) {
  bool known = false;
  ShaderPipeline p = PipelineOf(name, known);
  if (!known) {
    // The set is shared by all callers, so the lock covers it; known names never take it. insert
    // reports true only for a new name, so asking twice for "My/Glow" warns once.
    static std::mutex m;
    static std::set<std::string> warned;
    std::lock_guard lock(m);
    if (warned.insert(name).second)
      Debug::LogWarning("Shader \"" + name + "\" is not one of the fixed pipelines; drawn as Sprites/Default");
  }
  return std::make_shared<Shader>(name, p, name == kRenderTextureShader ? "render_texture" : "_MainTex");
}

// The two main names exist even while the main texture is null; other names exist once set,
// whatever their value.
bool Material::HasProperty(const std::string& name) const {
  return name == "_MainTex" || name == "_Color" || textures_.count(name) || colors_.count(name) || floats_.count(name);
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
  if (name == "_MainTex") return mainTexture_;
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second;
}

// Setting null stores a null entry instead of removing it, so HasProperty stays true.
void Material::SetTexture(const std::string& name, std::shared_ptr<Texture> t) {
  if (name == "_MainTex") mainTexture_ = std::move(t);
  else textures_[name] = std::move(t);
}

// A missing colour reads as clear, not as the white that the main colour starts with.
Color Material::GetColor(const std::string& name) const {
  if (name == "_Color") return color;
  auto it = colors_.find(name);
  return it == colors_.end() ? Color::clear() : it->second;
}

void Material::SetColor(const std::string& name, Color c) {
  if (name == "_Color") color = c;
  else colors_[name] = c;
}

// Zero may be a stored value or a missing one; HasProperty tells whether the name is there, though
// it also counts textures and colours.
float Material::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.f : it->second;
}

void Material::SetFloat(const std::string& name, float v) { floats_[name] = v; }

}  // namespace Engine
