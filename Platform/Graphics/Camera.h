// A camera: what it clears to, how it projects the world (orthographic or perspective, looking along
// its transform's forward axis), which layers it draws, where (the screen or a render texture) and in
// which order among the other cameras (depth, lowest first).
//
// Screen points count pixels from the lower-left of the camera's target, y up; their z is the distance
// along the camera's forward axis. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Platform/Core/Behaviour.h"
#include "Platform/Core/Color.h"
#include "Platform/Core/Ray.h"
#include "Platform/Core/Vector3.h"

namespace Engine {

class RenderTexture;

// The values are the engine's own (scripts pass them as numbers).
enum class CameraClearFlags { Skybox = 1, Color = 2, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Behaviour {
 public:
  Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 1};
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;  // Skybox clears to the background colour
  bool orthographic = true;
  float orthographicSize = 5;  // half the view's height, in world units
  float fieldOfView = 60;      // vertical, in degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;
  int cullingMask = -1;  // one bit per layer
  std::shared_ptr<RenderTexture> targetTexture;

  // The first enabled camera on an active object tagged "MainCamera", else the first enabled camera;
  // null when there is none.
  static Camera* main();
  // Every enabled camera, by depth (lowest first; equal depths in scene order).
  static std::vector<Camera*> allCameras();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;
  // Screen pixels per world unit at distance `z` (orthographic cameras: everywhere).
  float PixelsPerUnit(float z = 1) const;

  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  // From the near plane through the screen point.
  Ray ScreenPointToRay(Vector3 screen) const;
  // World point in the camera's own axes (x right, y up, z forward), without scale.
  Vector3 WorldToCameraSpace(Vector3 world) const;

  // Draws this camera once, now, into its target (Render.h installs the drawing); a disabled camera
  // draws too.
  void Render();
  using RenderHook = std::function<void(Camera&)>;
  static void SetRenderHook(RenderHook hook);

  // Post-render hooks of this camera, called after it drew each time (frame or Render).
  using PostRender = std::function<void(Camera&)>;
  std::uint64_t AddPostRender(PostRender hook);
  void RemovePostRender(std::uint64_t id);
  void RunPostRender();

 protected:
  bool CopyTo(GameObject& target, const CopyMap& map) const override;

 private:
  std::vector<std::pair<std::uint64_t, PostRender>> postRender_;
  std::uint64_t nextHook_ = 1;
};

// A component on a camera's object that post-processes what the camera drew: `source` holds the
// picture, and what it leaves in `destination` (which starts as a copy of it) is what shows.
class IImageEffect {
 public:
  virtual ~IImageEffect() = default;
  virtual void OnRenderImage(const std::shared_ptr<RenderTexture>& source, const std::shared_ptr<RenderTexture>& destination) = 0;
};

}  // namespace Engine
