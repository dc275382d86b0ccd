// A shader by name, mapped to one of the renderer's fixed pipelines. There is no shader compiler: each
// known name stands for a way of combining texture, colours and what is already drawn.
//
// Pipelines: "Sprites/Default", "UI/Default" and "Unlit/Transparent": texture x vertex colour x the
// material's colour, alpha blended; "Unlit/Texture": the same, written unblended (opaque);
// "Lumeko/RenderTexture": the same alpha blended, with the material's texture property "render_texture"
// in place of the drawable's texture (a drawing shown through a placeholder sprite). Find of any other
// name warns once per name and gives the "Sprites/Default" pipeline under the asked name.
#pragma once

#include <memory>
#include <string>

namespace Engine {

enum class ShaderPipeline { AlphaBlended = 0, Opaque = 1 };

class Shader {
 public:
  Shader(std::string name, ShaderPipeline pipeline, std::string textureProperty = "_MainTex")
      : name_(std::move(name)), pipeline_(pipeline), textureProperty_(std::move(textureProperty)) {}
  static std::shared_ptr<Shader> Find(const std::string& name);
  static bool IsKnown(const std::string& name);

  const std::string& name() const { return name_; }
  ShaderPipeline pipeline() const { return pipeline_; }
  // The material property sampled; "_MainTex" means the drawable's own texture.
  const std::string& textureProperty() const { return textureProperty_; }

 private:
  std::string name_;
  ShaderPipeline pipeline_;
  std::string textureProperty_;
};

}  // namespace Engine
