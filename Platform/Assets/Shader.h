// A shader by name, mapped to one of the renderer's fixed pipelines. There is no shader compiler: each
// known name stands for a way of combining texture, colours and what is already drawn.
//
// Pipelines: "Sprites/Default", "UI/Default" and "Unlit/Transparent": texture x vertex colour x the
// material's colour, alpha blended; "Unlit/Texture": the same, written unblended (opaque). Find of any
// other name warns once per name and gives the "Sprites/Default" pipeline under the asked name.
#pragma once

#include <memory>
#include <string>

namespace Engine {

enum class ShaderPipeline { AlphaBlended = 0, Opaque = 1 };

class Shader {
 public:
  Shader(std::string name, ShaderPipeline pipeline) : name_(std::move(name)), pipeline_(pipeline) {}
  static std::shared_ptr<Shader> Find(const std::string& name);
  static bool IsKnown(const std::string& name);

  const std::string& name() const { return name_; }
  ShaderPipeline pipeline() const { return pipeline_; }

 private:
  std::string name_;
  ShaderPipeline pipeline_;
};

}  // namespace Engine
