// A mesh's triangles as drawn geometry, shared by the mesh renderers: each vertex at its given world
// position with the mesh's colour (white without) and texture coordinate; triangles naming a vertex the
// mesh lacks are skipped.
#pragma once

#include <vector>

#include "Platform/Graphics/DrawGeometry.h"
#include "Platform/Graphics/Mesh.h"

namespace Engine {

inline void AppendMesh(const Mesh& m, const std::vector<Vector3>& world, DrawGeometry& out) {
  int base = static_cast<int>(out.vertices.size());
  int n = static_cast<int>(world.size());
  for (int i = 0; i < n; ++i) {
    DrawVertex v;
    v.position = world[static_cast<std::size_t>(i)];
    if (i < static_cast<int>(m.colors.size())) v.color = m.colors[static_cast<std::size_t>(i)];
    if (i < static_cast<int>(m.uv.size())) v.uv = m.uv[static_cast<std::size_t>(i)];
    out.vertices.push_back(v);
  }
  for (std::size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
    int a = m.triangles[i], b = m.triangles[i + 1], c = m.triangles[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    out.indices.insert(out.indices.end(), {base + a, base + b, base + c});
  }
}

}  // namespace Engine
