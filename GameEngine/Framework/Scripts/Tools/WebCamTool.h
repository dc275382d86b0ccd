// Shows the live camera on a raw image: asks for the camera permission, takes the first camera facing
// the asked way, fits the image to its aspect and turns and mirrors it as the camera reports.
#pragma once

#include <memory>
#include <string>

#include "GameEngine/Framework/Scripts/Base/Singletons/MonoSingleton.h"
#include "Platform/Core/Handle.h"
#include "Platform/Devices/WebCam.h"

namespace Engine::UI {
class RawImage;
class AspectRatioFitter;
}  // namespace Engine::UI

namespace Lumeko::Framework::Tools {

class WebCamTool : public Base::Singleton::MonoSingleton<WebCamTool> {
 public:
  std::string DeviceName;
  bool isFront = false;
  std::shared_ptr<Engine::WebCamTexture> webCamera;
  Engine::Handle<Engine::UI::AspectRatioFitter> fit;
  Engine::Handle<Engine::UI::RawImage> background;
  float Scale = 0.5f;

  void StartWebCamera(Engine::UI::RawImage* raw, bool front = false);
  void StopWebCamera();
  void Destroy();

 protected:
  void Update() override;
};

}  // namespace Lumeko::Framework::Tools
