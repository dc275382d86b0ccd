// A material: a shader (a fixed pipeline, Shader.h), its main texture and colour, and named properties
// ("_MainTex" and "_Color" are the main texture and colour). Copying one (new Material(other)) shares
// the textures; a renderer's own material is such a copy.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "Platform/Assets/Shader.h"
#include "Platform/Assets/Texture.h"
#include "Platform/Core/Color.h"

namespace Engine {

class Material {
 public:
  explicit Material(std::string name = "Default UI Material") : name_(std::move(name)), shader_(Shader::Find("UI/Default")) {}
  explicit Material(std::shared_ptr<Shader> shader)
      : name_(shader ? shader->name() : "Sprites/Default"), shader_(shader ? std::move(shader) : Shader::Find("Sprites/Default")) {}
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::shared_ptr<Shader>& shader() const { return shader_; }
  void SetShader(std::shared_ptr<Shader> s) { if (s) shader_ = std::move(s); }

  const std::shared_ptr<Texture>& mainTexture() const { return mainTexture_; }
  void SetMainTexture(std::shared_ptr<Texture> t) { mainTexture_ = std::move(t); }
  Color color = Color::white();

  // Named texture, colour and float properties; the main ones answer to "_MainTex" and "_Color".
  bool HasProperty(const std::string& name) const;
  std::shared_ptr<Texture> GetTexture(const std::string& name) const;
  void SetTexture(const std::string& name, std::shared_ptr<Texture> t);
  Color GetColor(const std::string& name) const;
  void SetColor(const std::string& name, Color c);
  float GetFloat(const std::string& name) const;
  void SetFloat(const std::string& name, float v);

 private:
  std::string name_;
  std::shared_ptr<Shader> shader_;
  std::shared_ptr<Texture> mainTexture_;
  std::map<std::string, std::shared_ptr<Texture>> textures_;
  std::map<std::string, Color> colors_;
  std::map<std::string, float> floats_;
};

}  // namespace Engine
