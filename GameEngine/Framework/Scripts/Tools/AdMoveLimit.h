// Keeps its object inside allowed areas of the visible screen while scripts move it through SetPosition
// or SetLocalPosition: the rectangle inside four margins (units of 1/600 of the screen height), with a
// top-centre banner (84 units high, 7.64 times as wide) cut out while the scene shows one
// (SceneInit.hasAd). The areas constrain the object's position, already shrunk by half its bounding box.
//
// Decided here: a half-size below 0 (an object larger than its area) counts as 0, so the area is its
// centre line. The right strip beside a banner is added only when its right edge lies beyond its left,
// as the left strip is.
#pragma once

#include <vector>

#include "Platform/Core/Bounds.h"
#include "Platform/Core/Rect.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Vector2.h"

namespace Lumeko::Framework::Tools {

class AdMoveLimit : public Engine::ScriptBehaviour {
 public:
  float marginLeft = 0;
  float marginRight = 0;
  float marginTop = 0;
  float marginBottom = 0;
  bool isLimitRect = true;
  Engine::Vector2 offset{0, 0};
  Engine::Vector2 size{1, 1};

  // On an active object: initialises after the next fixed step; otherwise nothing.
  void Init(bool ignoreCollider = false);
  void SetPosition(float x, float y);
  void SetLocalPosition(float x, float y);

  // The initialisation itself (Init runs it after the fixed step).
  void Initialize(bool ignoreCollider);
  bool hasInit() const { return _hasInit; }
  const std::vector<Engine::Bounds>& limitArea() const { return limitArea_; }
  const Engine::Bounds& bannerBounds() const { return _bannerBounds; }

 private:
  void ApplyLimit();
  void AddArea(float x0, float x1, float y0, float y1);
  Engine::Vector2 boundingOffset{0, 0};
  Engine::Rect boundingRect{};
  std::vector<Engine::Bounds> limitArea_;
  bool isAddAD = false;
  bool isIgnoreCollider = false;
  Engine::Bounds _bannerBounds{};
  bool _hasInit = false;
};

}  // namespace Lumeko::Framework::Tools
