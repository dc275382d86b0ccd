// The particle solver (see ParticleSystem.h for its invariants).
#include "Platform/NativePhysics/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Platform/NativePhysics/Module.h"

namespace Engine::NativePhysics {

namespace {

// Strengths of the forces, as fractions of what cancels the critical velocity in one substep.
constexpr float kStrideFactor = 0.75f;
// Substep multiplies this by the critical velocity to get its `unit`. With diameter 0.1 and a
// substep of 1/60 s the critical velocity is 6 and the unit 0.3.
constexpr float kPressureStrength = 0.05f;
// Caps a particle's pressure at five units, which is 1.5 in the same example.
constexpr float kMaxPressureFactor = 0.25f;
// Pressure starts above this weight, so a loosely packed particle is not pushed by it.
constexpr float kMinWeight = 1.0f;
constexpr float kViscousStrength = 0.25f;
constexpr float kSpringStrength = 0.25f;
constexpr float kElasticStrength = 0.25f;
constexpr float kTensilePressure = 0.2f;
constexpr float kTensileNormal = 0.2f;
constexpr float kPowderStrength = 0.5f;
constexpr float kRepulsiveStrength = 1.0f;
constexpr float kEjectionStrength = 0.5f;
constexpr float kStaticPressureStrength = 0.2f;
// Added to the weight in the divisor, so a particle without contacts does not divide by zero.
constexpr float kStaticPressureRelaxation = 0.2f;
constexpr int kStaticPressureIterations = 8;
constexpr int kColorMixing256 = 128;  // 0.5
constexpr float kBondReach = 1.1f;    // pairs and triads: within 1.1 diameters at creation
// Grid keys: cell coordinates biased to be non-negative.
constexpr std::int64_t kBias = 1 << 20;

// The row fills the high half and the column the low half, so sorting by key goes row by row. Key
// + 1 is the cell to the right and key + 2^32 the cell above. This holds while both biased
// coordinates are non-negative and fit in 32 bits.
std::uint64_t Key(std::int64_t cx, std::int64_t cy) {
  return (static_cast<std::uint64_t>(cy + kBias) << 32) | static_cast<std::uint64_t>(cx + kBias);
}

// Distance from p to the fixture's shape (negative inside) and the outward normal there.
bool ShapeDistance(const b2Fixture* f, b2Vec2 p, float& d, b2Vec2& n) {
  const b2Transform& xf = f->GetBody()->GetTransform();
  const b2Shape* s = f->GetShape();
  // The work is done in the body's frame. A rigid transform keeps distances, so d needs no
  // conversion back and the normal only a rotation.
  b2Vec2 local = b2MulT(xf, p);
  b2Vec2 ln;
  switch (s->GetType()) {
    case b2Shape::e_circle: {
      auto* c = static_cast<const b2CircleShape*>(s);
      b2Vec2 r = local - c->m_p;
      float len = r.Length();
      d = len - c->m_radius;
      // At the exact centre no direction is defined, so up is chosen to keep the normal at unit
      // length.
      ln = len > b2_epsilon ? (1.0f / len) * r : b2Vec2(0, 1);
      break;
    }
    case b2Shape::e_edge: {
      auto* e = static_cast<const b2EdgeShape*>(s);
      b2Vec2 v = e->m_vertex2 - e->m_vertex1;
      // The floor on the divisor makes an edge of no length behave as a point, and the clamp keeps
      // the nearest point between the two ends.
      float t = b2Clamp(b2Dot(local - e->m_vertex1, v) / std::max(b2Dot(v, v), b2_epsilon), 0.0f, 1.0f);
      b2Vec2 r = local - (e->m_vertex1 + t * v);
      float len = r.Length();
      d = len - e->m_radius;
      // A point on the line itself has no direction away from it, so the edge's perpendicular
      // stands in; the Normalize below is needed for that case.
      ln = len > b2_epsilon ? (1.0f / len) * r : b2Vec2(-v.y, v.x);
      ln.Normalize();
      break;
    }
    case b2Shape::e_polygon: {
      auto* poly = static_cast<const b2PolygonShape*>(s);
      float maxSep = -b2_maxFloat;
      int face = 0;
      for (int i = 0; i < poly->m_count; ++i) {
        // The largest separation decides. If it is not positive the point is inside, and that face
        // is the nearest way out. In a box of half-width 1, the point (0.8, 0) gives -0.2 for the
        // right face.
        float sep = b2Dot(poly->m_normals[i], local - poly->m_vertices[i]);
        if (sep > maxSep) {
          maxSep = sep;
          face = i;
        }
      }
      if (maxSep <= 0) {  // inside
        d = maxSep - poly->m_radius;
        ln = poly->m_normals[face];
        break;
      }
      // Outside, the face separation is too short near corners. For the same box and the point (2,
      // 2) it is 1, while the nearest corner is 1.41 away, so every edge is measured as a segment.
      float best = b2_maxFloat;
      for (int i = 0; i < poly->m_count; ++i) {
        b2Vec2 a = poly->m_vertices[i], b = poly->m_vertices[i + 1 < poly->m_count ? i + 1 : 0];
        b2Vec2 v = b - a;
        float t = b2Clamp(b2Dot(local - a, v) / std::max(b2Dot(v, v), b2_epsilon), 0.0f, 1.0f);
        b2Vec2 r = local - (a + t * v);
        float len = r.Length();
        if (len < best) {
          best = len;
          ln = len > b2_epsilon ? (1.0f / len) * r : poly->m_normals[i];
        }
      }
      d = best - poly->m_radius;
      break;
    }
    // Other shape types leave d and n unset, so the caller must test the result before reading
    // them.
    default: return false;
  }
  n = b2Mul(xf.q, ln);
  return true;
}

// Moves each value a quarter of the way to the other: 0 and 200 become 50 and 150. The sum is
// kept. Differences below 4 round to no change.
void Mix(std::uint8_t& a, std::uint8_t& b) {
  int d = (kColorMixing256 * (static_cast<int>(b) - static_cast<int>(a))) / 512;
  a = static_cast<std::uint8_t>(a + d);
  b = static_cast<std::uint8_t>(b - d);
}

}  // namespace

// The inverse diameter is computed from the argument, so it does not depend on member order; the
// radius must not be 0.
ParticleSystem::ParticleSystem(World& w, float radius, float damping, float gravityScale, int idx)
    : world(w), index(idx), radius_(radius), diameter_(2 * radius), invDiameter_(1 / (2 * radius)),
      damping_(damping), gravityScale_(gravityScale) {
  stride_ = kStrideFactor * diameter_;
  // A particle weighs the square of its spacing, a density of 1. Radius 0.05 gives diameter 0.1,
  // stride 0.075 and mass 0.005625.
  mass_ = stride_ * stride_;
  invMass_ = 1 / mass_;
}

ParticleSystem::~ParticleSystem() = default;

// The result is 0 both for a particle without a lifetime and for one whose time is up, so 0 alone
// does not tell them apart.
float ParticleSystem::RemainingLifetime(int i) const {
  return lifetime_[i] > 0 ? std::max(lifetime_[i] - age_[i], 0.0f) : 0.0f;
}

std::vector<ParticleGroup*> ParticleSystem::Groups() const {
  std::vector<ParticleGroup*> out;
  for (auto& g : groups_) out.push_back(g.get());
  return out;
}

// Returns the new particle's index, or -1 when the system is full and may not drop any. The index
// holds until RemoveZombies next compacts the arrays; the id from nextId_ moves with the particle.
int ParticleSystem::CreateParticle(std::uint32_t flags, b2Vec2 p, b2Vec2 v, Rgba color, float lifetime,
                                   std::int32_t userData, ParticleGroup* group) {
  // A maxCount of 0 or less means no limit. Particles already marked as zombies do not count
  // towards it.
  if (maxCount > 0) {
    int live = 0, oldest = -1;
    for (int i = 0; i < Count(); ++i) {
      if (flags_[i] & kZombie) continue;
      ++live;
      if (oldest < 0 || age_[i] > age_[oldest]) oldest = i;
    }
    if (live >= maxCount) {
      if (!destroyByAge || oldest < 0) return -1;
      // The dropped particle is only marked, so the arrays can exceed maxCount until the next
      // RemoveZombies, and existing indices stay valid meanwhile.
      flags_[oldest] |= kZombie;  // a full system drops its oldest
    }
  }
  // All the per-particle arrays share one index, so each must grow here; a new array also needs
  // its place in RemoveZombies.
  pos_.push_back(p);
  vel_.push_back((flags & kWall) ? b2Vec2(0, 0) : v);
  force_.emplace_back(0, 0);
  flags_.push_back(flags);
  id_.push_back(nextId_++);
  color_.push_back(color);
  lifetime_.push_back(lifetime > 0 ? lifetime : 0);
  age_.push_back(0);
  weight_.push_back(0);
  staticPressure_.push_back(0);
  accum_.push_back(0);
  accumVec_.emplace_back(0, 0);
  rigidLocal_.emplace_back(0, 0);
  user_.push_back(userData);
  group_.push_back(group);
  // Balanced in RemoveZombies when the particle is really taken out, not when it is marked.
  if (group) ++group->count;
  allFlags_ |= flags;
  return Count() - 1;
}

ParticleGroup* ParticleSystem::CreateGroup(std::uint32_t particleFlags, std::uint32_t groupFlags, float angle,
                                           float strength, float angularVelocity, b2Vec2 velocity, const Shape& shape,
                                           Rgba color, float stride, float lifetime, std::int32_t userData) {
  // The stride argument sets the spacing in this group alone; 0 or less takes the system's own.
  float s = stride > 0 ? stride : stride_;
  b2Transform xf(b2Vec2(0, 0), b2Rot(angle));
  std::vector<b2Vec2> points;
  auto fillArea = [&](const b2Shape& sh) {
    b2AABB box;
    b2Transform identity;
    identity.SetIdentity();
    sh.ComputeAABB(&box, identity, 0);
    // Rows and columns start at multiples of s, not at the shape's edge, so unrotated groups with
    // the same stride share one lattice. With s = 0.075 a lower bound of 0.1 starts at 0.075, and
    // TestPoint drops what lies outside.
    for (float y = std::floor(box.lowerBound.y / s) * s; y < box.upperBound.y; y += s)
      for (float x = std::floor(box.lowerBound.x / s) * s; x < box.upperBound.x; x += s)
        if (sh.TestPoint(identity, b2Vec2(x, y))) points.push_back(b2Mul(xf, b2Vec2(x, y)));
  };
  // Point b is left out, so two chain segments that meet do not both put a particle there. The
  // spacing is shrunk to divide the length evenly: length 1 with s = 0.3 makes 4 particles 0.25
  // apart.
  auto fillLine = [&](b2Vec2 a, b2Vec2 b) {
    float len = (b - a).Length();
    int n = std::max(1, static_cast<int>(std::ceil(len / s)));
    for (int i = 0; i < n; ++i) points.push_back(b2Mul(xf, a + (static_cast<float>(i) / n) * (b - a)));
  };
  switch (shape.type) {
    case Shape::Type::Polygon: fillArea(shape.polygon); break;
    case Shape::Type::Circle: fillArea(shape.circle); break;
    case Shape::Type::Edge: fillLine(shape.edge.m_vertex1, shape.edge.m_vertex2); break;
    case Shape::Type::Chain: {
      std::size_t n = shape.chain.size();
      // An open chain of n points has n - 1 segments. A loop adds one more, for which the modulo
      // leads back to point 0.
      for (std::size_t i = 0; i + 1 < n + (shape.loop ? 1 : 0); ++i) fillLine(shape.chain[i], shape.chain[(i + 1) % n]);
      break;
    }
  }
  auto g = std::make_unique<ParticleGroup>();
  g->system = this;
  g->flags = groupFlags;
  g->strength = strength;
  // The spin is taken about the mean of the points, so angularVelocity adds no net drift to the
  // group.
  b2Vec2 centre(0, 0);
  for (b2Vec2 p : points) centre += p;
  if (!points.empty()) centre *= 1.0f / static_cast<float>(points.size());
  std::vector<int> members;
  for (b2Vec2 p : points) {
    b2Vec2 v = velocity + b2Cross(angularVelocity, p - centre);
    int i = CreateParticle(particleFlags, p, v, color, lifetime, userData, g.get());
    // Particles made before the system filled up are kept, and the group goes on with those.
    if (i < 0) {
      Log(1, "CreateParticleGroup: the system is full; " + std::to_string(points.size() - members.size()) +
                 " particles were not made");
      break;
    }
    members.push_back(i);
  }
  // Bonding waits until all members exist, as it looks for neighbours among them.
  MakeBonds(members, nullptr);
  groups_.push_back(std::move(g));
  ParticleGroup* made = groups_.back().get();
  if (groupFlags & kRigidGroup) {
    // The points were already rotated by this angle, and PlaceRigid needs it to turn them back
    // into rest offsets.
    made->angle = angle;
    PlaceRigid(made);
  }
  return made;
}

// Pairs (springs) and triads (elastic) among `members`; with `otherSide`, only those spanning both.
void ParticleSystem::MakeBonds(const std::vector<int>& members, const std::vector<int>* otherSide) {
  bool springs = false, elastic = false;
  for (int i : members) {
    springs |= (flags_[i] & kSpring) != 0;
    elastic |= (flags_[i] & kElastic) != 0;
  }
  if (!springs && !elastic) return;
  std::set<int> other;
  if (otherSide) other.insert(otherSide->begin(), otherSide->end());
  // Cells are as wide as the reach, so any partner within reach lies in the 3 by 3 block of cells
  // around a particle.
  float reach = kBondReach * diameter_, reach2 = reach * reach;
  // A local grid of the members.
  std::map<std::uint64_t, std::vector<int>> cells;
  auto cellOf = [&](b2Vec2 p) {
    return std::pair<std::int64_t, std::int64_t>(static_cast<std::int64_t>(std::floor(p.x / reach)),
                                                 static_cast<std::int64_t>(std::floor(p.y / reach)));
  };
  for (int i : members) {
    auto [cx, cy] = cellOf(pos_[i]);
    cells[Key(cx, cy)].push_back(i);
  }
  // Holds only neighbours with a higher index, so each pair, and each triangle from its lowest
  // corner, comes up once.
  std::map<int, std::vector<int>> near;
  for (int i : members) {
    auto [cx, cy] = cellOf(pos_[i]);
    for (std::int64_t dy = -1; dy <= 1; ++dy)
      for (std::int64_t dx = -1; dx <= 1; ++dx) {
        auto it = cells.find(Key(cx + dx, cy + dy));
        if (it == cells.end()) continue;
        for (int j : it->second)
          if (j > i && b2DistanceSquared(pos_[i], pos_[j]) <= reach2) near[i].push_back(j);
      }
  }
  // True when exactly one of the two is on the other side; without another side every pair
  // qualifies.
  auto spans = [&](int a, int b) { return !otherSide || (other.count(a) != 0) != (other.count(b) != 0); };
  for (auto& [a, list] : near)
    for (int b : list) {
      if (!((flags_[a] | flags_[b]) & kSpring) || !spans(a, b)) continue;
      // Springs need real contact, within one diameter, while triads accept the slightly longer
      // reach.
      if (b2DistanceSquared(pos_[a], pos_[b]) > diameter_ * diameter_) continue;
      bondPairs_.push_back({a, b, b2Distance(pos_[a], pos_[b])});
      // Recorded by id, smaller first, so that Solve does not bond the same pair again on contact.
      bonded_.insert({std::min(id_[a], id_[b]), std::max(id_[a], id_[b])});
    }
  if (!elastic) return;
  for (auto& [a, list] : near)
    for (std::size_t x = 0; x < list.size(); ++x)
      for (std::size_t y = x + 1; y < list.size(); ++y) {
        int b = list[x], c = list[y];
        if (b2DistanceSquared(pos_[b], pos_[c]) > reach2) continue;
        if (!((flags_[a] | flags_[b] | flags_[c]) & kElastic)) continue;
        // Two tests are enough: if b and c lie on different sides, one of them also differs from
        // a.
        if (otherSide && !(spans(a, b) || spans(a, c))) continue;
        float area = b2Cross(pos_[b] - pos_[a], pos_[c] - pos_[a]);
        // The cross product is twice the triangle's area. Nearly straight triples are skipped, as
        // they say little about shape.
        if (std::fabs(area) < 0.1f * stride_ * stride_) continue;
        // Corners are stored relative to the centroid, which lets SolveElastic compare shape and
        // rotation without regard to position.
        b2Vec2 o = (1.0f / 3) * (pos_[a] + pos_[b] + pos_[c]);
        triads_.push_back({a, b, c, pos_[a] - o, pos_[b] - o, pos_[c] - o});
      }
}

// Merges b into a and destroys b, so a plain pointer to b must not be used afterwards.
void ParticleSystem::JoinGroups(ParticleGroup* a, ParticleGroup* b) {
  // Joining a group to itself would double its count and then erase it.
  if (a == b) return;
  std::vector<int> inA, inB;
  for (int i = 0; i < Count(); ++i) {
    if (group_[i] == a) inA.push_back(i);
    else if (group_[i] == b) {
      inB.push_back(i);
      group_[i] = a;
    }
  }
  a->count += b->count;
  a->flags |= b->flags;
  std::vector<int> all = inA;
  all.insert(all.end(), inB.begin(), inB.end());
  // Bonds inside each group exist already, so only those between the two are added.
  MakeBonds(all, &inB);
  // B's handles name the merged group from now on.
  for (LfHandle h : b->handles) {
    // Must come before the erase below, while b's handle list can still be read.
    Handles().Rebind(h, a);
    a->handles.push_back(h);
  }
  std::erase_if(groups_, [b](const std::unique_ptr<ParticleGroup>& g) { return g.get() == b; });
  // B's offsets were measured from its own centre, so all members are measured again from the
  // merged one, under a's angle.
  if (a->flags & kRigidGroup) PlaceRigid(a);
}

void ParticleSystem::PlaceRigid(ParticleGroup* g) {
  b2Vec2 c(0, 0);
  int n = 0;
  for (int i = 0; i < Count(); ++i)
    if (group_[i] == g) {
      c += pos_[i];
      ++n;
    }
  if (n) c *= 1.0f / static_cast<float>(n);
  g->centre = c;
  b2Rot q(g->angle);
  // Turning the offset back by the group's angle lets SolveRigid rebuild the position as centre
  // plus rotated offset. At 90 degrees a particle at (0, 1) from the centre is stored as (1, 0).
  for (int i = 0; i < Count(); ++i)
    if (group_[i] == g) rigidLocal_[i] = b2MulT(q, pos_[i] - c);
}

// Only marks the particles. They and the emptied group go in the next RemoveZombies, and indices
// hold until then.
void ParticleSystem::DestroyGroupParticles(ParticleGroup* g) {
  for (int i = 0; i < Count(); ++i)
    if (group_[i] == g) flags_[i] |= kZombie;
}

void ParticleSystem::GroupStatistics(ParticleGroup* g) {
  b2Vec2 c(0, 0), v(0, 0);
  int n = 0;
  for (int i = 0; i < Count(); ++i)
    if (group_[i] == g) {
      c += pos_[i];
      v += vel_[i];
      ++n;
    }
  // A group without particles reports zeros instead of dividing by 0.
  if (n) {
    c *= 1.0f / n;
    v *= 1.0f / n;
  }
  g->position[0] = c.x;
  g->position[1] = c.y;
  g->velocity[0] = v.x;
  g->velocity[1] = v.y;
}

bool ParticleSystem::Inside(const Shape& shape, const b2Transform& xf, int i) const {
  const b2Shape* s = shape.Primary();
  // Chains, which have no primary shape, and edges enclose no area, so nothing is ever inside
  // them.
  return s && s->GetType() != b2Shape::e_edge && s->TestPoint(xf, pos_[i]);
}

int ParticleSystem::DestroyInShape(const Shape& shape, const b2Transform& xf) {
  int n = 0;
  for (int i = 0; i < Count(); ++i)
    if (!(flags_[i] & kZombie) && Inside(shape, xf, i)) {
      flags_[i] |= kZombie;
      ++n;
    }
  return n;
}

// Forces add up until the first substep of the next Solve applies and clears them.
void ParticleSystem::ApplyForce(int i, b2Vec2 f) { force_[i] += f; }

// Compacts the arrays in place, keeping the order of the survivors, then renumbers whatever refers
// to particles by index. Any index held outside is stale afterwards.
void ParticleSystem::RemoveZombies() {
  // Marking sets the bit in flags_ without touching allFlags_, so a clear summary bit proves
  // nothing and the flags themselves are scanned.
  if (!(allFlags_ & kZombie)) {
    bool any = false;
    for (std::uint32_t f : flags_) any |= (f & kZombie) != 0;
    if (!any) return;
  }
  // Maps old index to new, or -1 if removed: of four particles with the second gone, the entries
  // are 0, -1, 1, 2.
  std::vector<int> remap(pos_.size(), -1);
  int out = 0;
  for (int i = 0; i < Count(); ++i) {
    if (flags_[i] & kZombie) {
      if (group_[i]) --group_[i]->count;
      continue;
    }
    remap[i] = out;
    // out never passes i, so a copy does not overwrite a particle still to be read. The
    // accumulators are not copied, because Substep refills them before use.
    if (out != i) {
      pos_[out] = pos_[i];
      vel_[out] = vel_[i];
      force_[out] = force_[i];
      flags_[out] = flags_[i];
      id_[out] = id_[i];
      color_[out] = color_[i];
      lifetime_[out] = lifetime_[i];
      age_[out] = age_[i];
      weight_[out] = weight_[i];
      staticPressure_[out] = staticPressure_[i];
      user_[out] = user_[i];
      group_[out] = group_[i];
      rigidLocal_[out] = rigidLocal_[i];
    }
    ++out;
  }
  for (auto* v : {&pos_, &vel_, &force_, &accumVec_, &rigidLocal_}) v->resize(out);
  for (auto* v : {&lifetime_, &age_, &weight_, &staticPressure_, &accum_}) v->resize(out);
  flags_.resize(out);
  id_.resize(out);
  color_.resize(out);
  user_.resize(out);
  group_.resize(out);
  // A bond that lost an end is dropped; the others take the new indices.
  std::erase_if(bondPairs_, [&](Pair& p) {
    p.a = remap[p.a];
    p.b = remap[p.b];
    return p.a < 0 || p.b < 0;
  });
  std::erase_if(triads_, [&](Triad& t) {
    t.a = remap[t.a];
    t.b = remap[t.b];
    t.c = remap[t.c];
    return t.a < 0 || t.b < 0 || t.c < 0;
  });
  // Empty groups go, with their handles.
  std::erase_if(groups_, [](const std::unique_ptr<ParticleGroup>& g) {
    if (g->count > 0) return false;
    for (LfHandle h : g->handles) Handles().Remove(h);
    return true;
  });
  // Built afresh from the survivors, so that Substep can skip passes whose flag no particle
  // carries any more.
  allFlags_ = 0;
  for (std::uint32_t f : flags_) allFlags_ |= f;
}

// Age grows for every particle, but lifetimes end particles only while destroyByAge is set, and
// then only by marking.
void ParticleSystem::Age(float dt) {
  for (int i = 0; i < Count(); ++i) {
    age_[i] += dt;
    if (destroyByAge && lifetime_[i] > 0 && age_[i] >= lifetime_[i]) flags_[i] |= kZombie;
  }
}

// The sorted list is what ForProxiesIn and FindContacts search, so it must be rebuilt after
// particles move or are renumbered.
void ParticleSystem::BuildProxies() {
  proxies_.resize(pos_.size());
  for (int i = 0; i < Count(); ++i) {
    auto cx = static_cast<std::int64_t>(std::floor(pos_[i].x * invDiameter_));
    auto cy = static_cast<std::int64_t>(std::floor(pos_[i].y * invDiameter_));
    proxies_[i] = {Key(cx, cy), i};
  }
  std::sort(proxies_.begin(), proxies_.end());
}

// Visits every particle whose cell touches the box, including some outside the box itself, so
// visitors make their own exact test. With diameter 0.1, x from 0.05 to 0.25 covers cells 0 to 2.
template <class F>
void ParticleSystem::ForProxiesIn(const b2AABB& box, F&& visit) const {
  auto x0 = static_cast<std::int64_t>(std::floor(box.lowerBound.x * invDiameter_));
  auto x1 = static_cast<std::int64_t>(std::floor(box.upperBound.x * invDiameter_));
  auto y0 = static_cast<std::int64_t>(std::floor(box.lowerBound.y * invDiameter_));
  auto y1 = static_cast<std::int64_t>(std::floor(box.upperBound.y * invDiameter_));
  // A box more than 2^20 cells wide or high is not searched at all, which bounds the row loop.
  if (y1 - y0 > (1 << 20) || x1 - x0 > (1 << 20)) return;
  for (std::int64_t y = y0; y <= y1; ++y) {
    // Within a row, the keys from x0 to x1 form one run of the sorted list, so one search per row
    // is enough.
    auto it = std::lower_bound(proxies_.begin(), proxies_.end(), Proxy{Key(x0, y), 0});
    std::uint64_t end = Key(x1, y);
    for (; it != proxies_.end() && it->key <= end; ++it) visit(it->index);
  }
}

void ParticleSystem::FindContacts() {
  contacts_.clear();
  const float d2 = diameter_ * diameter_;
  auto consider = [&](int a, int b) {
    b2Vec2 d = pos_[b] - pos_[a];
    float dist2 = b2Dot(d, d);
    if (dist2 >= d2) return;
    // Walls never push walls; barrier walls still pair up, so their fences hold.
    if (((flags_[a] & flags_[b]) & kWall) && !((flags_[a] & flags_[b]) & kBarrier)) return;
    float dist = std::sqrt(dist2);
    // Two particles at the same spot have no direction between them; a fixed one still lets them
    // be pushed apart.
    b2Vec2 n = dist > b2_epsilon ? (1.0f / dist) * d : b2Vec2(0, 1);
    // The lower index always comes first and n points from a to b, which the sign of every pair
    // impulse relies on.
    if (a > b) {
      std::swap(a, b);
      n = -n;
    }
    // The weight runs from 0 at one diameter to 1 at full overlap: with diameter 0.1, a distance
    // of 0.06 gives 0.4.
    contacts_.push_back({a, b, 1 - dist * invDiameter_, n});
  };
  const std::size_t n = proxies_.size();
  // Each particle looks only forward, at its own cell, the right one and the three above. The
  // cells behind it have already looked at it, so no pair is found twice.
  for (std::size_t p = 0; p < n; ++p) {
    const Proxy& pa = proxies_[p];
    std::uint64_t right = pa.key + 1;
    // The same cell and the one to the right, from the next proxy on.
    for (std::size_t q = p + 1; q < n && proxies_[q].key <= right; ++q) consider(pa.index, proxies_[q].index);
    // The three cells of the row above.
    std::uint64_t above = pa.key + (1ull << 32);
    // Keys of the row above sort after this one, so the search can begin at p.
    auto it = std::lower_bound(proxies_.begin() + static_cast<std::ptrdiff_t>(p), proxies_.end(), Proxy{above - 1, 0});
    for (; it != proxies_.end() && it->key <= above + 1; ++it) consider(pa.index, it->index);
  }
}

// Fills bodyContacts_ and also hands back the fixtures near any particle, which SolveCollisions
// uses again in the same substep.
void ParticleSystem::FindFixtureContacts(std::vector<b2Fixture*>& fixtures) {
  bodyContacts_.clear();
  fixtures.clear();
  if (pos_.empty()) return;
  b2AABB all;
  all.lowerBound = all.upperBound = pos_[0];
  for (b2Vec2 p : pos_) {
    all.lowerBound = b2Min(all.lowerBound, p);
    all.upperBound = b2Max(all.upperBound, p);
  }
  b2Vec2 pad(2 * diameter_, 2 * diameter_);
  all.lowerBound -= pad;
  all.upperBound += pad;
  struct Query : b2QueryCallback {
    std::vector<b2Fixture*>* out;
    bool ReportFixture(b2Fixture* f) override {
      // Sensors do not touch particles, and a fixture without a record could not be reported.
      if (!f->IsSensor() && FixtureOf(f)) out->push_back(f);
      return true;
    }
  } q;
  q.out = &fixtures;
  world.world->QueryAABB(&q, all);
  // A fixture can be reported once per child shape; duplicates would double its push.
  std::sort(fixtures.begin(), fixtures.end());
  fixtures.erase(std::unique(fixtures.begin(), fixtures.end()), fixtures.end());
  for (b2Fixture* f : fixtures) {
    b2AABB box = f->GetAABB(0);
    box.lowerBound -= b2Vec2(diameter_, diameter_);
    box.upperBound += b2Vec2(diameter_, diameter_);
    ForProxiesIn(box, [&](int i) {
      float d;
      b2Vec2 n;
      // Contact begins one diameter from the surface. Inside the shape d is negative and the
      // weight exceeds 1: with diameter 0.1 a depth of 0.05 gives 1.5. The normal points out of
      // the fixture.
      if (!ShapeDistance(f, pos_[i], d, n) || d >= diameter_) return;
      bodyContacts_.push_back({i, f, 1 - d * invDiameter_, n});
    });
  }
}

// Sums the overlap with all neighbours as a measure of crowding. Contacts of 0.4, 0.4 and a floor
// at 0.3 give 1.1, just over kMinWeight.
void ParticleSystem::ComputeWeights() {
  std::fill(weight_.begin(), weight_.end(), 0.0f);
  for (const Contact& c : contacts_) {
    weight_[c.a] += c.w;
    weight_[c.b] += c.w;
  }
  for (const BodyContact& c : bodyContacts_) weight_[c.a] += c.w;
}

void ParticleSystem::SolveStaticPressure() {
  const float criticalPressure = 1.0f;  // scaled by pressurePerWeight where used
  // Starts at zero, like staticPressure_, so particles without the flag read 0 in both buffers
  // however often they are swapped.
  std::vector<float> next(pos_.size(), 0.0f);
  std::fill(staticPressure_.begin(), staticPressure_.end(), 0.0f);
  // Each pass reads the previous pass's pressures and writes to `next`, so the result does not
  // depend on particle order. With weight 3, the first pass gives 0.2 * 2 / 3.2 = 0.125.
  for (int it = 0; it < kStaticPressureIterations; ++it) {
    std::fill(accum_.begin(), accum_.end(), 0.0f);
    for (const Contact& c : contacts_) {
      accum_[c.a] += c.w * staticPressure_[c.b];
      accum_[c.b] += c.w * staticPressure_[c.a];
    }
    for (int i = 0; i < Count(); ++i) {
      if (!(flags_[i] & kStaticPressure)) continue;
      float h = (accum_[i] + kStaticPressureStrength * criticalPressure * (weight_[i] - kMinWeight)) /
                (weight_[i] + kStaticPressureRelaxation);
      // A negative value would pull particles together, so it is cut to 0.
      next[i] = std::max(h, 0.0f);
    }
    staticPressure_.swap(next);
  }
}

void ParticleSystem::SolveSprings(float h) {
  float invH = 1 / h;
  for (const Pair& p : bondPairs_) {
    // Measures the length the spring would have at the end of the substep, so motion already under
    // way is taken into account.
    b2Vec2 d = (pos_[p.b] + h * vel_[p.b]) - (pos_[p.a] + h * vel_[p.a]);
    float r1 = d.Length();
    if (r1 <= b2_epsilon) continue;
    // With equal masses each end is moved a quarter of the error. A rest length of 0.1 stretched
    // to 0.12 closes by 0.005 from each side, half the stretch per substep.
    b2Vec2 f = (kSpringStrength * (p.rest - r1) / r1 * invH) * d;
    float ia = InvMass(p.a), ib = InvMass(p.b), s = ia + ib;
    // Neither end can move, and the shares below would divide by zero.
    if (s == 0) continue;
    vel_[p.a] -= (2 * ia / s) * f;
    vel_[p.b] += (2 * ib / s) * f;
  }
}

void ParticleSystem::SolveElastic(float h) {
  float k = kElasticStrength / h;
  for (const Triad& t : triads_) {
    b2Vec2 pa = pos_[t.a] + h * vel_[t.a], pb = pos_[t.b] + h * vel_[t.b], pc = pos_[t.c] + h * vel_[t.c];
    b2Vec2 o = (1.0f / 3) * (pa + pb + pc);
    pa -= o;
    pb -= o;
    pc -= o;
    // The summed cross and dot products give the sine and cosine, up to a scale, of the rotation
    // that best fits the rest shape to the present one. A triangle that has only turned matches
    // its rotated rest shape and gets no push.
    b2Rot r;
    r.s = b2Cross(t.pa, pa) + b2Cross(t.pb, pb) + b2Cross(t.pc, pc);
    r.c = b2Dot(t.pa, pa) + b2Dot(t.pb, pb) + b2Dot(t.pc, pc);
    float len = std::sqrt(r.s * r.s + r.c * r.c);
    // No rotation can be found when the products cancel or the corners coincide.
    if (len <= b2_epsilon) continue;
    r.s /= len;
    r.c /= len;
    // Each corner is steered a quarter of the way to its place in the rotated rest shape.
    if (!(flags_[t.a] & kWall)) vel_[t.a] += k * (b2Mul(r, t.pa) - pa);
    if (!(flags_[t.b] & kWall)) vel_[t.b] += k * (b2Mul(r, t.pb) - pb);
    if (!(flags_[t.c] & kWall)) vel_[t.c] += k * (b2Mul(r, t.pc) - pc);
  }
}

// A rigid group moves as one body: its members' momentum gives the group's velocity and spin, the pose
// advances by them, and each member's velocity takes it to its rest position in the new pose.
void ParticleSystem::SolveRigid(float h) {
  for (auto& g : groups_) {
    if (!(g->flags & kRigidGroup)) continue;
    b2Vec2 c(0, 0), v(0, 0);
    int n = 0;
    for (int i = 0; i < Count(); ++i)
      if (group_[i] == g.get()) {
        c += pos_[i];
        v += vel_[i];
        ++n;
      }
    // A single particle has no orientation, so it moves freely.
    if (n < 2) continue;
    c *= 1.0f / static_cast<float>(n);
    v *= 1.0f / static_cast<float>(n);
    // Spin is angular momentum over inertia; the masses are equal and cancel. Members at (1, 0)
    // and (-1, 0) moving at (0, 2) and (0, -2) give 4 / 2 = 2.
    float num = 0, den = 0;
    for (int i = 0; i < Count(); ++i)
      if (group_[i] == g.get()) {
        b2Vec2 r = pos_[i] - c;
        num += b2Cross(r, vel_[i] - v);
        den += b2Dot(r, r);
      }
    float w = den > b2_epsilon ? num / den : 0;
    g->centre = c + h * v;
    g->angle += h * w;
    b2Rot q(g->angle);
    // Replaces the member's velocity with the one that lands it on its place in the new pose,
    // which also corrects drift from the rest shape.
    for (int i = 0; i < Count(); ++i)
      if (group_[i] == g.get()) vel_[i] = (1 / h) * (g->centre + b2Mul(q, rigidLocal_[i]) - pos_[i]);
  }
}

// Particles from outside a solid group stop at its surface: their approach is taken away, and they are
// pushed out by the overlap.
void ParticleSystem::SolveSolid(float unit) {
  for (const Contact& c : contacts_) {
    ParticleGroup* ga = group_[c.a];
    ParticleGroup* gb = group_[c.b];
    // Also skips two particles without a group, since both pointers are null.
    if (ga == gb) continue;
    bool solidA = ga && (ga->flags & kSolidGroup), solidB = gb && (gb->flags & kSolidGroup);
    if (!solidA && !solidB) continue;
    if (InvMass(c.a) == 0 && InvMass(c.b) == 0) continue;
    // The share of the change a takes: none when only b is outside, all when only a is.
    float ka = solidA == solidB ? 0.5f : (solidA ? 0.0f : 1.0f);
    // The side that cannot move leaves the whole change to the other.
    if (InvMass(c.a) == 0) ka = 0;
    if (InvMass(c.b) == 0) ka = 1;
    float vn = b2Dot(vel_[c.b] - vel_[c.a], c.n);
    // Approach speed is cancelled and an overlap push added. With vn = -2, weight 0.4 and unit 0.3
    // the change is 2 + 0.06.
    float change = (vn < 0 ? -vn : 0.0f) + kEjectionStrength * c.w * unit;
    vel_[c.a] -= (ka * change) * c.n;
    vel_[c.b] += ((1 - ka) * change) * c.n;
  }
}

// A particle whose move this substep would cross the segment between two touching barrier particles
// takes the barrier's velocity there instead, so nothing leaks between them.
void ParticleSystem::SolveBarriers(float h) {
  for (const Contact& c : contacts_) {
    if ((flags_[c.a] & flags_[c.b] & kBarrier) == 0) continue;
    b2Vec2 pa = pos_[c.a], pb = pos_[c.b], va = vel_[c.a], vb = vel_[c.b];
    b2AABB box;
    // The box covers the segment before and after its move. One diameter of padding is enough, as
    // Substep has already limited every particle to that distance per substep.
    box.lowerBound = b2Min(b2Min(pa, pb), b2Min(pa + h * va, pb + h * vb)) - b2Vec2(diameter_, diameter_);
    box.upperBound = b2Max(b2Max(pa, pb), b2Max(pa + h * va, pb + h * vb)) + b2Vec2(diameter_, diameter_);
    ForProxiesIn(box, [&](int k) {
      if (k == c.a || k == c.b || (flags_[k] & kBarrier)) return;
      // In the segment's frame (moving with its mean velocity) k moves by its relative velocity.
      b2Vec2 a0 = pa, ab = pb - pa;
      b2Vec2 p0 = pos_[k], vk = vel_[k];
      b2Vec2 segV = 0.5f * (va + vb);
      b2Vec2 rel = h * (vk - segV);
      float denom = b2Cross(rel, ab);
      // The particle moves along the segment or keeps pace with it, so there is no single crossing
      // point.
      if (std::fabs(denom) <= b2_epsilon) return;
      b2Vec2 w = a0 - p0;
      // Solves p0 + t * rel = a0 + u * ab. For a segment from (0,0) to (1,0) and a particle at
      // (0.5, 1) moving by (0, -2), both t and u are 0.5, a crossing.
      float t = b2Cross(w, ab) / denom;   // along k's move
      float u = b2Cross(w, rel) / denom;  // along the segment
      if (t < 0 || t > 1 || u < 0 || u > 1) return;
      vel_[k] = va + u * (vb - va);
    });
  }
}

void ParticleSystem::SolveCollisions(float h, const std::vector<b2Fixture*>& fixtures) {
  for (b2Fixture* f : fixtures) {
    b2AABB box = f->GetAABB(0);
    box.lowerBound -= b2Vec2(2 * diameter_, 2 * diameter_);
    box.upperBound += b2Vec2(2 * diameter_, 2 * diameter_);
    b2Body* body = f->GetBody();
    ForProxiesIn(box, [&](int i) {
      if (flags_[i] & kWall) return;
      b2RayCastInput in;
      in.p1 = pos_[i];
      in.p2 = pos_[i] + h * vel_[i];
      in.maxFraction = 1;
      if ((in.p2 - in.p1).LengthSquared() <= 0) return;
      b2RayCastOutput out;
      // Box2D reports no hit for a ray that starts inside a polygon or circle; such particles are
      // left to the contact push in Substep.
      if (!f->RayCast(&out, in, 0)) return;
      // Stops a linear slop short of the surface, so the next substep's ray starts outside.
      b2Vec2 p = (1 - out.fraction) * in.p1 + out.fraction * in.p2 + b2_linearSlop * out.normal;
      // Not a bounce: this is the velocity that brings the particle exactly to p when Substep
      // moves it.
      b2Vec2 v = (1 / h) * (p - pos_[i]);
      // The momentum the particle loses goes to the body, so a stream of particles can push it.
      if (body->GetType() == b2_dynamicBody) body->ApplyLinearImpulse(mass_ * (vel_[i] - v), p, true);
      vel_[i] = v;
    });
  }
}

// Velocities are changed in stages and positions once, at the end. Contacts and weights must be
// fresh, as every stage reads them.
void ParticleSystem::Substep(float h, const std::vector<b2Fixture*>& fixtures, bool first, float dt) {
  const int n = Count();
  const float criticalVelocity = diameter_ / h;
  // Every pair force is a velocity change per substep, scaled by the critical velocity (one diameter
  // per substep): `unit` per unit of weight.
  const float unit = kPressureStrength * criticalVelocity;
  const float maxPressure = kMaxPressureFactor * criticalVelocity;
  b2Vec2 gravity = (h * gravityScale_) * world.world->GetGravity();

  for (int i = 0; i < n; ++i) {
    if (flags_[i] & kWall) continue;
    // Applied once but over the whole step dt, so the impulse does not depend on the number of
    // substeps.
    if (first) vel_[i] += (dt * invMass_) * force_[i];
    vel_[i] += gravity;
  }
  if (first) std::fill(force_.begin(), force_.end(), b2Vec2(0, 0));

  // A positive f along the contact normal drives the two apart. Equal masses each change by f;
  // beside a particle of inverse mass 0 the other changes by 2f, so the relative change is the
  // same.
  auto pairImpulse = [&](int a, int b, b2Vec2 f) {
    float ia = InvMass(a), ib = InvMass(b), s = ia + ib;
    if (s == 0) return;
    vel_[a] -= (2 * ia / s) * f;
    vel_[b] += (2 * ib / s) * f;
  };
  auto bodyImpulse = [&](const BodyContact& c, b2Vec2 dv) {
    // dv: the particle's velocity change; the body takes the opposite impulse.
    if (flags_[c.a] & kWall) return;
    vel_[c.a] += dv;
    b2Body* b = c.fixture->GetBody();
    if (b->GetType() == b2_dynamicBody) b->ApplyLinearImpulse(-mass_ * dv, pos_[c.a], true);
  };

  // Viscosity, powder, surface tension, repulsion, solid groups and colour mixing: pair by pair.
  if (allFlags_ & kTensile) {
    // These sums must be complete before the loop below, which reads both ends of each contact.
    std::fill(accumVec_.begin(), accumVec_.end(), b2Vec2(0, 0));
    for (const Contact& c : contacts_)
      if ((flags_[c.a] | flags_[c.b]) & kTensile) {
        accumVec_[c.a] -= c.w * c.n;
        accumVec_[c.b] += c.w * c.n;
      }
  }
  for (const Contact& c : contacts_) {
    std::uint32_t both = flags_[c.a] | flags_[c.b];
    // Draws the two velocities together: at weight 0.4 each moves 5 percent of the difference
    // towards the other.
    if (both & kViscous) pairImpulse(c.a, c.b, (-kViscousStrength * c.w * 0.5f) * (vel_[c.b] - vel_[c.a]));
    // Powder pushes only when closer than one stride, which is a weight above 0.25.
    if ((both & kPowder) && c.w > 1 - kStrideFactor)
      pairImpulse(c.a, c.b, (kPowderStrength * (c.w - (1 - kStrideFactor)) * unit) * c.n);
    if (both & kTensile) {
      float hw = weight_[c.a] + weight_[c.b];
      b2Vec2 s = accumVec_[c.b] - accumVec_[c.a];
      // Below a combined weight of 2 the first term is negative and pulls the pair together, while
      // crowded pairs are pushed apart. The second term depends on how unevenly neighbours
      // surround the two.
      float fn = (kTensilePressure * (hw - 2) + kTensileNormal * b2Dot(s, c.n)) * c.w * unit * 0.5f;
      pairImpulse(c.a, c.b, fn * c.n);
    }
    if ((both & kRepulsive) && group_[c.a] != group_[c.b])
      pairImpulse(c.a, c.b, (kRepulsiveStrength * c.w * unit) * c.n);
    if ((flags_[c.a] & flags_[c.b]) & kColorMixing) {
      Mix(color_[c.a].r, color_[c.b].r);
      Mix(color_[c.a].g, color_[c.b].g);
      Mix(color_[c.a].b, color_[c.b].b);
      Mix(color_[c.a].a, color_[c.b].a);
    }
  }

  // Pressure from the weight (none for powder), plus static pressure where asked.
  if (allFlags_ & kStaticPressure) SolveStaticPressure();
  for (int i = 0; i < n; ++i) {
    // accum_ now holds each particle's pressure. With unit 0.3 a weight of 3 gives 0.6; weights
    // stop counting at 5, so this part ends at 1.2 and only static pressure can reach the cap.
    float p = (flags_[i] & kPowder) ? 0.0f : unit * std::max(0.0f, std::min(weight_[i], 5.0f) - kMinWeight);
    if (flags_[i] & kStaticPressure) p += unit * staticPressure_[i];
    accum_[i] = std::min(p, maxPressure);
  }
  for (const Contact& c : contacts_) {
    // Against a wall particle, as against a fixture: its own push on top of the pressure.
    float wall = ((flags_[c.a] | flags_[c.b]) & kWall) ? unit * c.w : 0.0f;
    pairImpulse(c.a, c.b, (0.5f * c.w * (accum_[c.a] + accum_[c.b] + wall)) * c.n);
  }
  // The fixture's own push works even for a lone particle whose weight gives no pressure.
  for (const BodyContact& c : bodyContacts_) bodyImpulse(c, (c.w * (accum_[c.a] + unit * c.w)) * c.n);

  // Damping of approaching motion, between particles and against fixtures.
  for (const Contact& c : contacts_) {
    float vn = b2Dot(vel_[c.b] - vel_[c.a], c.n);
    // Each particle takes half, so the approach speed falls by the fraction damping times weight;
    // separating pairs are left alone.
    if (vn < 0) pairImpulse(c.a, c.b, (-0.5f * damping_ * c.w * vn) * c.n);
  }
  for (const BodyContact& c : bodyContacts_) {
    b2Body* b = c.fixture->GetBody();
    // Uses the body's velocity at the particle, spin included, so a turning body carries or
    // strikes it properly.
    b2Vec2 vb = b->GetLinearVelocityFromWorldPoint(pos_[c.a]);
    float vn = b2Dot(vel_[c.a] - vb, c.n);
    if (vn < 0) bodyImpulse(c, (-damping_ * c.w * vn) * c.n);
  }

  SolveSolid(unit);
  if (!bondPairs_.empty()) SolveSprings(h);
  if (!triads_.empty()) SolveElastic(h);
  // Comes after the other forces because it reads their sum as the group's motion and then
  // overwrites the members' velocities.
  SolveRigid(h);

  // No particle may travel more than one diameter per substep; the search boxes of the two passes
  // below depend on this.
  const float limit2 = criticalVelocity * criticalVelocity;
  for (int i = 0; i < n; ++i) {
    if (flags_[i] & kWall) {
      // Discards whatever the passes above gave a wall particle, so it stays in place.
      vel_[i].SetZero();
      continue;
    }
    float v2 = vel_[i].LengthSquared();
    if (v2 > limit2) vel_[i] *= std::sqrt(limit2 / v2);
  }
  if (allFlags_ & kBarrier) SolveBarriers(h);
  // Runs last, so that no other pass can send a particle back through a fixture before the move.
  SolveCollisions(h, fixtures);
  for (int i = 0; i < n; ++i) pos_[i] += h * vel_[i];
}

// Reports only contacts that were absent at the previous report, by comparing against the sets
// kept from then.
void ParticleSystem::Report(Recorder& r) {
  std::set<std::pair<std::uint32_t, const b2Fixture*>> fixtureNow;
  for (const BodyContact& c : bodyContacts_) {
    if (!(flags_[c.a] & kFixtureContactListener)) continue;
    // Keyed by id, because indices shift when particles are removed, while the record itself
    // carries the current index.
    auto key = std::make_pair(id_[c.a], static_cast<const b2Fixture*>(c.fixture));
    // Inserted before the check, so a continuing contact stays known and is not reported again
    // next time.
    fixtureNow.insert(key);
    if (lastFixtureContacts_.count(key)) continue;
    const Fixture* f = FixtureOf(c.fixture);
    // Six floats per record. The normal is negated to point from the particle to the fixture.
    r.pf.insert(r.pf.end(), {static_cast<float>(index), static_cast<float>(c.a), static_cast<float>(f->body->userData),
                             static_cast<float>(f->userData), -c.n.x, -c.n.y});
  }
  lastFixtureContacts_.swap(fixtureNow);
  std::set<std::pair<std::uint32_t, std::uint32_t>> pairsNow;
  for (const Contact& c : contacts_) {
    if (!((flags_[c.a] | flags_[c.b]) & kParticleContactListener)) continue;
    auto key = std::make_pair(std::min(id_[c.a], id_[c.b]), std::max(id_[c.a], id_[c.b]));
    pairsNow.insert(key);
    if (lastPairs_.count(key)) continue;
    r.pp.insert(r.pp.end(), {static_cast<float>(index), static_cast<float>(c.a), static_cast<float>(c.b)});
  }
  lastPairs_.swap(pairsNow);
}

// Runs one step as 1 to 8 equal substeps. Removal comes first, so contacts found here never name a
// particle that is about to vanish.
void ParticleSystem::Solve(float dt, int iterations, Recorder* recorder) {
  RemoveZombies();
  // Stopping at dt of 0 or less also protects the divisions by h further down.
  if (pos_.empty() || dt <= 0) {
    Age(dt);
    return;
  }
  int it = std::clamp(iterations, 1, 8);
  float h = dt / static_cast<float>(it);
  std::vector<b2Fixture*> fixtures;
  for (int k = 0; k < it; ++k) {
    // Particles move in each substep, so grid, contacts and weights are rebuilt in this order,
    // each using the one before.
    BuildProxies();
    FindContacts();
    FindFixtureContacts(fixtures);
    ComputeWeights();
    // Reactive spring particles bond on contact.
    if ((allFlags_ & (kReactive | kSpring)) == (kReactive | kSpring))
      for (const Contact& c : contacts_) {
        // One reactive particle is enough, but both must be springs.
        if (!((flags_[c.a] | flags_[c.b]) & kReactive) || !((flags_[c.a] & flags_[c.b]) & kSpring)) continue;
        auto key = std::make_pair(std::min(id_[c.a], id_[c.b]), std::max(id_[c.a], id_[c.b]));
        // The insert fails for a pair bonded before, which keeps one spring per pair; the distance
        // at first contact becomes its rest length.
        if (bonded_.insert(key).second) bondPairs_.push_back({c.a, c.b, b2Distance(pos_[c.a], pos_[c.b])});
      }
    Substep(h, fixtures, k == 0, dt);
  }
  // Contacts and weights as they stand after the move, for the readers of this step.
  BuildProxies();
  FindContacts();
  FindFixtureContacts(fixtures);
  ComputeWeights();
  if (recorder) Report(*recorder);
  // Comes last, so particles that expire now remain readable, with valid indices, until the next
  // Solve removes them.
  Age(dt);
}

void ParticleSystem::RayCast(b2Vec2 p1, b2Vec2 p2, int mode, std::vector<RayHit>& out) const {
  b2Vec2 d = p2 - p1;
  float a = b2Dot(d, d);
  if (a <= 0) return;
  b2AABB box;
  box.lowerBound = b2Min(p1, p2) - b2Vec2(radius_, radius_);
  box.upperBound = b2Max(p1, p2) + b2Vec2(radius_, radius_);
  std::vector<RayHit> hits;
  // The grid is as the last step left it; particles made since are tested one by one.
  auto test = [&](int i) {
    if (flags_[i] & kZombie) return;
    b2Vec2 f = p1 - pos_[i];
    // Coefficients of the quadratic for where the ray meets the circle. A ray from (0,0) to (1,0)
    // and a particle at (0.5, 0) with radius 0.1 give b = -1, c = 0.24 and t = 0.4.
    float b = 2 * b2Dot(f, d), c = b2Dot(f, f) - radius_ * radius_;
    if (c < 0) return;  // starts inside
    float disc = b * b - 4 * a * c;
    if (disc < 0) return;
    // The smaller root is where the ray enters the circle.
    float t = (-b - std::sqrt(disc)) / (2 * a);
    if (t < 0 || t > 1) return;
    b2Vec2 p = p1 + t * d;
    hits.push_back({i, p, (1 / radius_) * (p - pos_[i]), t});
  };
  if (proxies_.size() == pos_.size()) ForProxiesIn(box, test);
  else
    for (int i = 0; i < Count(); ++i) test(i);
  // The grid yields hits cell by cell; sorting by index makes the order independent of the search
  // path.
  std::sort(hits.begin(), hits.end(), [](const RayHit& x, const RayHit& y) { return x.index < y.index; });
  if (hits.empty()) return;
  // Mode 0 gives the hit with the lowest index, not the nearest. Mode 2 gives the nearest, the
  // lower index on a tie, and other modes give all hits.
  if (mode == 0) out.push_back(hits.front());
  else if (mode == 2)
    out.push_back(*std::min_element(hits.begin(), hits.end(),
                                    [](const RayHit& x, const RayHit& y) { return x.fraction < y.fraction; }));
  else out.insert(out.end(), hits.begin(), hits.end());
}

}  // namespace Engine::NativePhysics
