// A camera: the clear colour of the frame and the orthographic view sprite renderers are drawn through.
#pragma once

#include "Platform/Core/Behaviour.h"
#include "Platform/Core/Color.h"

namespace Engine {

class Camera : public Behaviour {
 public:
  Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 1};
  bool orthographic = true;
  float orthographicSize = 5;  // half the view's height, in world units

  // The first enabled camera on an active object tagged "MainCamera", else the first enabled camera;
  // null when there is none.
  static Camera* main();
};

}  // namespace Engine
