// The handle table, the log hook, the shared empty results and the polygon check.
#include "Platform/NativePhysics/Module.h"

#include <cstdio>
#include <limits>

namespace Engine::NativePhysics {

namespace {
constexpr std::uint32_t kMaxGeneration = 0x7fffffffu;  // keeps handles positive as signed values
// Stays null until SetHook is called, and Log then falls back to stderr; setting null again
// restores that fallback.
LfLogHook g_hook = nullptr;
}  // namespace

namespace {
// Everything the module keeps between calls. Worlds still alive when the module goes (a program that
// exits without ending them) are freed with it, so nothing is left unreachable.
struct ModuleState {
  // The destructor body runs before either member is destroyed, so the handle table and the shapes
  // still exist while worlds are being deleted.
  HandleTable handles;
  std::map<LfHandle, std::unique_ptr<Shape>> shapes;
  ~ModuleState() {
    // Objects returns a copy, so a world's teardown can remove handles without disturbing this
    // loop.
    for (void* w : handles.Objects(Kind::World)) delete static_cast<World*>(w);
  }
};
ModuleState& State() {
  static ModuleState state;
  return state;
}
}  // namespace

HandleTable& Handles() { return State().handles; }
std::map<LfHandle, std::unique_ptr<Shape>>& AllShapes() { return State().shapes; }

// The result is a snapshot in slot order, which need not be creation order, because Add reuses
// freed slots.
std::vector<void*> HandleTable::Objects(Kind kind) const {
  std::vector<void*> out;
  for (const Slot& s : slots_)
    if (s.kind == kind) out.push_back(s.object);
  return out;
}

// The low word holds index + 1 and the high word the generation. The first object takes slot 0 at
// generation 1, so its handle is 0x100000001.
LfHandle HandleTable::Add(Kind kind, void* object) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  // Raising the generation on every use is what makes handles to the slot's former object fail in
  // Find.
  ++s.generation;
  s.kind = kind;
  s.object = object;
  return static_cast<LfHandle>((static_cast<std::uint64_t>(s.generation) << 32) | (index + 1ull));
}

// If slot 0 is freed and reused, its handle becomes 0x200000001. The old 0x100000001 still reaches
// the slot, but generation 1 no longer matches 2 and the answer is null.
void* HandleTable::Find(LfHandle handle, Kind kind) const {
  auto h = static_cast<std::uint64_t>(handle);
  std::uint64_t low = h & 0xffffffffu;
  if (low == 0 || low > slots_.size()) return nullptr;
  const Slot& s = slots_[low - 1];
  if (s.kind != kind || s.generation != (h >> 32)) return nullptr;
  return s.object;
}

void HandleTable::Remove(LfHandle handle) {
  auto h = static_cast<std::uint64_t>(handle);
  std::uint64_t low = h & 0xffffffffu;
  if (low == 0 || low > slots_.size()) return;
  Slot& s = slots_[low - 1];
  // A second removal stops here, which keeps the same index from entering the free list twice and
  // being shared by two objects.
  if (s.kind == Kind::None || s.generation != (h >> 32)) return;
  s.kind = Kind::None;
  s.object = nullptr;
  // A slot whose next generation would wrap is retired, so no handle is ever given out twice.
  if (s.generation < kMaxGeneration) free_.push_back(static_cast<std::uint32_t>(low - 1));
}

// The kind stays as it was, so the new object must really be of that kind: Lookup casts the
// pointer on the strength of it.
void HandleTable::Rebind(LfHandle handle, void* object) {
  auto h = static_cast<std::uint64_t>(handle);
  std::uint64_t low = h & 0xffffffffu;
  if (low == 0 || low > slots_.size()) return;
  Slot& s = slots_[low - 1];
  if (s.kind != Kind::None && s.generation == (h >> 32)) s.object = object;
}

void SetHook(LfLogHook hook) { g_hook = hook; }

void Log(int level, const std::string& message) {
  std::string line = "liquidfundll: " + message;
  // The text lives only for the duration of this call, so a hook that wants to keep it must copy
  // it.
  if (g_hook) g_hook(level, line.c_str());
  else std::fprintf(stderr, "%s\n", line.c_str());
}

// The pointer refers into this Shape and lasts no longer than it does.
const b2Shape* Shape::Primary() const {
  switch (type) {
    case Type::Polygon: return &polygon;
    case Type::Circle: return &circle;
    case Type::Edge: return &edge;
    case Type::Chain: return nullptr;
  }
  return nullptr;
}

// The same welding and gift-wrapping b2PolygonShape::Set does, stopping where it would assert.
bool ValidPolygon(const b2Vec2* points, int count, std::string& why) {
  // Checking the count first also bounds the writes to the fixed arrays below.
  if (count < 3 || count > b2_maxPolygonVertices) {
    why = "a polygon needs 3 to 8 points, not " + std::to_string(count);
    return false;
  }
  b2Vec2 ps[b2_maxPolygonVertices];
  int n = 0;
  // Squared, to compare with squared distances: points closer than half a linear slop count as
  // one, and the earlier one stays.
  const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
  for (int i = 0; i < count; ++i) {
    if (!Finite(points[i].x, points[i].y)) {
      why = "a polygon point is not finite";
      return false;
    }
    bool unique = true;
    for (int j = 0; j < n; ++j)
      if (b2DistanceSquared(points[i], ps[j]) < weld) {
        unique = false;
        break;
      }
    if (unique) ps[n++] = points[i];
  }
  if (n < 3) {
    why = "a polygon keeps fewer than 3 distinct points";
    return false;
  }
  // The rightmost point, the lower one on a tie, is certain to be a hull corner, so wrapping can
  // start and end there.
  int i0 = 0;
  float x0 = ps[0].x;
  for (int i = 1; i < n; ++i)
    if (ps[i].x > x0 || (ps[i].x == x0 && ps[i].y < ps[i0].y)) {
      i0 = i;
      x0 = ps[i].x;
    }
  int hull[b2_maxPolygonVertices];
  int m = 0, ih = i0;
  for (;;) {
    if (m >= b2_maxPolygonVertices) {
      why = "a polygon's hull does not close";
      return false;
    }
    hull[m] = ih;
    int ie = 0;
    for (int j = 1; j < n; ++j) {
      if (ie == ih) {
        ie = j;
        continue;
      }
      b2Vec2 r = ps[ie] - ps[hull[m]];
      b2Vec2 v = ps[j] - ps[hull[m]];
      float c = b2Cross(r, v);
      // A negative cross product means j lies to the right of the current candidate edge, so j
      // replaces it. From (1,0) with candidate (0,0), the point (1,1) gives -1 and wins. The hull
      // therefore runs counter-clockwise.
      if (c < 0.0f) ie = j;
      // Of points in line the farthest wins, which drops points in the middle of an edge.
      if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) ie = j;
    }
    ++m;
    ih = ie;
    if (ie == i0) break;
  }
  if (m < 3) {
    why = "a polygon's points are collinear";
    return false;
  }
  b2Vec2 v[b2_maxPolygonVertices];
  for (int i = 0; i < m; ++i) v[i] = ps[hull[i]];
  for (int i = 0; i < m; ++i) {
    b2Vec2 e = v[i + 1 < m ? i + 1 : 0] - v[i];
    if (e.LengthSquared() <= b2_epsilon * b2_epsilon) {
      why = "a polygon has an edge of no length";
      return false;
    }
  }
  // Sums a fan of triangles around v[0]; for a unit square two of them give 0.5 each and the other
  // two nothing.
  float area = 0;
  for (int i = 0; i < m; ++i) {
    b2Vec2 e1 = v[i] - v[0];
    b2Vec2 e2 = (i + 1 < m ? v[i + 1] : v[0]) - v[0];
    area += 0.5f * b2Cross(e1, e2);
  }
  // Written as a negation so that a NaN area is refused too.
  if (!(area > b2_epsilon)) {
    why = "a polygon has no area";
    return false;
  }
  return true;
}

// One buffer serves all callers. It holds at least 3 floats and only grows, and growing can move
// it, so a pointer from an earlier call may then be stale.
float* EmptyFloats(int zeros) {
  static std::vector<float> zerosBuffer;
  std::size_t want = zeros > 3 ? static_cast<std::size_t>(zeros) : 3;
  if (zerosBuffer.size() < want) zerosBuffer.assign(want, 0.0f);
  return zerosBuffer.data();
}

std::int32_t* EmptyInts() {
  static std::int32_t zero[1] = {0};
  // Reset on each call, so a value written through an earlier pointer does not carry over.
  zero[0] = 0;
  return zero;
}

}  // namespace Engine::NativePhysics

LF_EXPORT void SetLogHook(LfLogHook hook) { Engine::NativePhysics::SetHook(hook); }
