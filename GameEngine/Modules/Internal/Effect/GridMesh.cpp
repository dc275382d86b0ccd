// Grid positions, texture coordinates and triangles.
#include "GameEngine/Modules/Internal/Effect/GridMesh.h"

namespace Lumeko::Modules::Effect {

// Dividing j by nx - 1 puts the first column at 0 and the last at w before the anchor's share is
// taken off: nx 3, w 2 and anchor.x 0.5 give x -1, 0 and 1.
std::vector<Engine::Vector3> GridMesh::Positions(int nx, int ny, float w, float h, Engine::Vector2 anchor) {
  std::vector<Engine::Vector3> out;
  out.reserve(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
  for (int i = 0; i < ny; ++i)
    for (int j = 0; j < nx; ++j)
      out.push_back({static_cast<float>(j) / static_cast<float>(nx - 1) * w - anchor.x * w,
                     static_cast<float>(i) / static_cast<float>(ny - 1) * h - anchor.y * h, 0});
  return out;
}

// Must keep the row-by-row order of Positions, since entry i * nx + j belongs to the vertex at
// that index.
std::vector<Engine::Vector2> GridMesh::TexCoords(int nx, int ny) {
  std::vector<Engine::Vector2> out;
  out.reserve(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
  for (int i = 0; i < ny; ++i)
    for (int j = 0; j < nx; ++j)
      out.push_back(
          {static_cast<float>(j) / static_cast<float>(nx - 1), static_cast<float>(i) / static_cast<float>(ny - 1)});
  return out;
}

std::vector<int> GridMesh::Triangles(int nx, int ny) {
  std::vector<int> out;
  out.reserve(static_cast<std::size_t>(nx - 1) * static_cast<std::size_t>(ny - 1) * 6);
  for (int i = 0; i < ny - 1; ++i)
    for (int j = 0; j < nx - 1; ++j) {
      int a = i * nx + j, c = a + nx;
      // Both triangles wind the same way: with nx 3 the first cell has a 0 and c 3, giving 0, 3, 1
      // and 1, 3, 4.
      out.insert(out.end(), {a, c, a + 1, a + 1, c, c + 1});
    }
  return out;
}

}  // namespace Lumeko::Modules::Effect
