// A material: its main texture and colour. Copying one (new Material(other)) shares the texture.
#pragma once

#include <memory>
#include <string>

#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/Color.h"

namespace Engine {

class Material {
 public:
  explicit Material(std::string name = "Default UI Material") : name_(std::move(name)) {}
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;

  const std::string& name() const { return name_; }
  const std::shared_ptr<Assets::Texture2D>& mainTexture() const { return mainTexture_; }
  void SetMainTexture(std::shared_ptr<Assets::Texture2D> t) { mainTexture_ = std::move(t); }
  Color color = Color::white();

 private:
  std::string name_;
  std::shared_ptr<Assets::Texture2D> mainTexture_;
};

}  // namespace Engine
