// A 2D collider of one or more closed paths in the object's local space (shifted by `offset`), filled
// even-odd: a path inside another is a hole. OverlapPoint and CreateMesh follow the paths through the
// object's transform. No physics is simulated.
#pragma once

#include <vector>

#include "Platform/Core/Vector2.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Input/TriangleList.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Engine {

class PolygonCollider2D : public Collider2D {
 public:
  using Path = std::vector<Vector2>;

  int pathCount() const { return static_cast<int>(paths_.size()); }
  // Grows with empty paths or drops the last ones; a negative count is an ArgumentException.
  void SetPathCount(int count);
  // ArgumentException for an index outside 0 .. pathCount - 1.
  const Path& GetPath(int index) const;
  // An index at or past pathCount grows the path list; a negative one is an ArgumentException.
  void SetPath(int index, Path points);
  // The first path (empty when there is none); setting it makes it the only path.
  Path points() const { return paths_.empty() ? Path{} : paths_.front(); }
  void SetPoints(Path points);
  // Total number of points over all paths.
  int GetTotalPointCount() const;

  // Inside an odd number of paths, or on an edge (within 1e-5 in the collider's frame), in world space.
  bool OverlapPoint(Vector2 world) const override;
  // The paths filled even-odd into world-space triangles (z 0); empty when there is nothing to fill.
  TriangleList CreateMesh() const;

 private:
  Vector2 WorldOf(Vector2 local) const;
  std::vector<Path> paths_;
};
LUMEKO_REFLECTABLE(PolygonCollider2D);

}  // namespace Engine
