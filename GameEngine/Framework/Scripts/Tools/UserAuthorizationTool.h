// Camera and microphone permissions, and camera textures, for scripts.
#pragma once

#include <memory>

#include "Platform/Core/AsyncOperation.h"
#include "Platform/Devices/WebCam.h"

namespace Lumeko::Framework::Tools {

class UserAuthorizationTool {
 public:
  static bool HasUserAuthorization(int mode);
  static std::shared_ptr<Engine::AsyncOperation> RequestUserAuthorization(int mode);
  // Not started; std::out_of_range for an index outside the device list.
  static std::shared_ptr<Engine::WebCamTexture> OpenCamera(int deviceIndex, int width, int height, int fps = 30);
};

}  // namespace Lumeko::Framework::Tools
