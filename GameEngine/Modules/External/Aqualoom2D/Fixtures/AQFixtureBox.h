// A box fixture: its outline comes from Size (a box turned by Rotation about Offset), kept in step with
// the settings on every fixed step.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixture.h"

class AQFixtureBox : public AQFixture {
 public:
  Engine::Vector2 Size{0.5f, 0.5f};
  float Rotation = 0;
  Engine::Vector2 LastOffset{0, 0};
  float LastRotation = 0;
  Engine::Vector2 LastSize{0, 0};

  LfHandle GetShape() override;
  // The outline upkeep the scene editor also runs: rebuilt on a new size, moved on a new offset, turned
  // on a new rotation. A created native fixture keeps its shape.
  void UpdateOutline();

 protected:
  void FixedUpdate() override { UpdateOutline(); }
};
LUMEKO_REFLECTABLE(AQFixtureBox);
