// Cameras and permissions of the device: the user's permissions (camera 1, microphone 2), the camera
// devices, and camera textures whose frames come from the device. On this machine a provider stands in
// for the device (the player reads it from the host profile; tests set their own), and a playing camera
// texture shows generated frames: a gradient that moves with the frame count.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Assets/Texture.h"
#include "Platform/Core/AsyncOperation.h"

namespace Engine {

enum class UserAuthorization { WebCam = 1, Microphone = 2 };

struct WebCamDevice {
  std::string name;
  bool isFrontFacing = false;
};

class Devices {
 public:
  struct Provider {
    std::function<bool(int mode)> hasAuthorization;
    // The user's answer to a request (granted or not).
    std::function<bool(int mode)> requestAuthorization;
    std::vector<WebCamDevice> cameras;
    int rotationAngle = 0;
    bool verticallyMirrored = false;
  };
  static void SetProvider(Provider provider);
  static const Provider& provider();

  static bool HasUserAuthorization(int mode);
  // Completes at the next end of frame, once the user has answered.
  static std::shared_ptr<AsyncOperation> RequestUserAuthorization(int mode);
  static std::vector<WebCamDevice> webCamDevices();
};

class WebCamTexture : public Texture {
 public:
  WebCamTexture(std::string deviceName, int requestedWidth, int requestedHeight, int requestedFPS = 30);
  const std::string& deviceName() const { return deviceName_; }
  int requestedFPS() const { return fps_; }
  bool isPlaying() const { return playing_; }
  void Play() { playing_ = true; }
  void Pause() { playing_ = false; }
  void Stop() { playing_ = false; }
  int videoRotationAngle() const { return Devices::provider().rotationAngle; }
  bool videoVerticallyMirrored() const { return Devices::provider().verticallyMirrored; }
  // The next frame while playing (its pixels change and the version moves on).
  void Update();
  std::uint64_t frames() const { return frames_; }

 private:
  std::string deviceName_;
  int fps_;
  bool playing_ = false;
  std::uint64_t frames_ = 0;
};

}  // namespace Engine
