// A separate camera rendering a model into a render texture (shown on a raw image when given).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Graphics/RenderTexture.h"

namespace Engine {
class Camera;
class Texture;
namespace UI {
class RawImage;
}
}  // namespace Engine

namespace Lumeko::Framework::Tools {

class RenderCameraTool {
 public:
  static inline const Engine::Vector3 TARGET_POS{0, 0.55f, 7};
  static inline const Engine::Vector3 TARGET_ROT{0, 180, 0};

  Engine::Handle<Engine::Camera> renderCamera;
  Engine::Handle<Engine::GameObject> target;
  std::shared_ptr<Engine::RenderTexture> renderTexture;

  // A new object "ModelCamera" with a camera of these clear flags and culling mask, background
  // (0, 0, 0, 0), field of view 10 degrees.
  static Engine::Camera* CreateCamera(int clearFlags, int layerMask);
  static std::shared_ptr<RenderCameraTool> CreateRender(Engine::Camera* camera, Engine::UI::RawImage* raw, int width,
                                                        int height, int depth, int format);
  static std::shared_ptr<RenderCameraTool> CreateRender(Engine::Camera* camera, int width, int height, int depth, int format);

  // The camera becomes a child of `go` at `pos` (TARGET_POS) turned `rot` (TARGET_ROT), its world
  // placement not kept.
  void SetTarget(Engine::GameObject* go, std::optional<Engine::Vector3> pos = std::nullopt,
                 std::optional<Engine::Vector3> rot = std::nullopt);
  std::string GetBytes() const;
  static std::string GetBytes(const std::shared_ptr<Engine::RenderTexture>& texture);
  static std::string GetBytes(const Engine::UI::RawImage& image);
  // Any texture copied through a temporary render texture into a new RGBA texture.
  static std::shared_ptr<Engine::Texture> TextureToTexture2D(const std::shared_ptr<Engine::Texture>& texture);
  void SetVisible(bool visible);
  void Destroy();
};

}  // namespace Lumeko::Framework::Tools
