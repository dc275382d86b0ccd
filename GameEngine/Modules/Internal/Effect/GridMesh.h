// The textured grid both grid components build: nx x ny vertices over a w x h rectangle placed by its
// anchor, vertex i * nx + j at column j of row i, two triangles per cell from its lower-left vertex.
#pragma once

#include <vector>

#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"

namespace Lumeko::Modules::Effect {

struct GridMesh {
  // Positions only (a new size or anchor); nx and ny at least 2.
  static std::vector<Engine::Vector3> Positions(int nx, int ny, float w, float h, Engine::Vector2 anchor);
  static std::vector<Engine::Vector2> TexCoords(int nx, int ny);
  static std::vector<int> Triangles(int nx, int ny);
};

}  // namespace Lumeko::Modules::Effect
