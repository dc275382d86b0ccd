// Widens an orthographic camera so the design width always fits, keeping the chosen edge of the view in
// place (pivot: -1 left or bottom, 1 right or top, 0 centre). A missing camera, scaler or root canvas,
// or a design side of 0, logs an error and skips the fit.
#pragma once

#include "GameEngine/Modules/Internal/ScreenAdapter/BaseScreenAdapter.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/SerializationCallbackReceiver.h"

namespace Engine {
class Camera;
}

namespace Lumeko::Modules::ScreenAdapter {

class CameraScreenAdapter : public BaseScreenAdapter, public Engine::ISerializationCallbackReceiver {
 public:
  Engine::Handle<Engine::GameObject> canvas;
  Engine::Vector2 devScreen{0, 0};
  Engine::Vector2 pivot{0, -1};
  Engine::Vector2 anchor{-2, -2};
  float defaultFieldOfView = 0;
  float defaultSize = 0;

  void OnAwake() override;
  void CheckScale(float width, float height) override;
  // A stored `anchor` (x other than -2) becomes the pivot.
  void OnAfterDeserialize() override;
  Engine::Camera* camera() const { return _camera.Get(); }

 private:
  Engine::Handle<Engine::Camera> _camera;
};

}  // namespace Lumeko::Modules::ScreenAdapter
