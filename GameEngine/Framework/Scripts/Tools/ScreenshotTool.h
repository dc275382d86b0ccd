// The JPEG screen capture and the request that makes photo galleries list a saved picture.
#pragma once

#include <string>

#include "Platform/Core/Delegate.h"

namespace Lumeko::Framework::Tools {

class ScreenshotTool {
 public:
  using Callback = Engine::Delegate<void(std::string)>;
  // Over the next frames: the whole screen as JPEG (quality 75) at `filePath`, then callback(filePath).
  static void CaptureImage(const std::string& filePath, const Callback& callback = {});
  // The host's media scanner is asked to scan the file (with the current activity, no MIME types and no
  // listener). A failing host call reaches the caller.
  static void RefreshPhoto(const std::string& path);
};

}  // namespace Lumeko::Framework::Tools
