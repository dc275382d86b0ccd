// Bodies, shapes and fixtures.
#include <algorithm>
#include <limits>

#include "Platform/NativePhysics/Module.h"

namespace Engine::NativePhysics {

namespace {

// Exported functions that create, move, query and delete Box2D bodies, shapes and fixtures, which
// callers name by handles. A body is owned by its world's map, a fixture by its body and a shape
// by AllShapes(), while the handle table holds only raw pointers, so an entry has to go together
// with its object. Calls look up their handles and check their numbers before touching Box2D; a
// refused creation returns 0. Shapes are descriptions made first and then passed to AddFixture,
// where Box2D clones the geometry, so one shape can serve several fixtures.
LfHandle AddShape(std::unique_ptr<Shape> s) {
  s->handle = Handles().Add(Kind::Shape, s.get());
  LfHandle h = s->handle;
  AllShapes()[h] = std::move(s);
  return h;
}

// Reads {n, x0, y0, ...}; false (logged) when n is not a whole number within [minimum, maximum].
bool ReadVertices(const char* where, const float* v, int minimum, int maximum, std::vector<b2Vec2>& out) {
  if (!v) {
    Log(2, std::string(where) + ": no vertex array");
    return false;
  }
  float n = v[0];
  // All of this comes before the cast to int, which is undefined for NaN or values out of range. A
  // count of 2.5 fails the floor test, and the maximum also bounds how far the array is read.
  if (!Finite(n) || n != std::floor(n) || n < static_cast<float>(minimum) || n > static_cast<float>(maximum)) {
    Log(2, std::string(where) + ": a vertex count of " + std::to_string(n) + " is outside " +
               std::to_string(minimum) + ".." + std::to_string(maximum));
    return false;
  }
  int count = static_cast<int>(n);
  out.resize(count);
  for (int i = 0; i < count; ++i) {
    // The count sits at v[0], so vertex 0 is at v[1], v[2] and vertex 1 at v[3], v[4]. The caller
    // must supply 1 + 2n floats.
    out[i].Set(v[1 + 2 * i], v[2 + 2 * i]);
    if (!Finite(out[i].x, out[i].y)) {
      Log(2, std::string(where) + ": a vertex is not finite");
      return false;
    }
  }
  return true;
}

// Compares squares to avoid a square root. A length equal to the slop is refused too.
bool LongEnough(b2Vec2 a, b2Vec2 b) { return b2DistanceSquared(a, b) > b2_linearSlop * b2_linearSlop; }

// This is 1,048,576, which a float holds exactly, so the range test in ReadVertices does not round
// it.
constexpr int kMaxChainPoints = 1 << 20;

// Box2D 2.4 leaves a dynamic body whose fixtures have no area (edges, chains, density 0) without mass,
// and then it never moves: such a body gets mass 1 and no rotational inertia.
void EnsureMass(b2Body* b) {
  // Bodies that already have mass, and static or kinematic ones, are left alone. Box2D recomputes
  // mass from the fixtures when one with density is added, which replaces the mass set here.
  if (b->GetType() != b2_dynamicBody || b->GetMass() > 0) return;
  b2MassData m;
  m.mass = 1;
  m.center = b->GetLocalCenter();
  m.I = 0;
  b->SetMassData(&m);
}

}  // namespace

}  // namespace Engine::NativePhysics

using namespace Engine::NativePhysics;

LF_EXPORT LfHandle CreateBody(LfHandle world, std::int32_t type, float x, float y, float angle, float linearDamping,
                              float angularDamping, LfBool allowSleep, LfBool fixedRotation, LfBool isBullet,
                              float gravityScale, std::int32_t userData) {
  World* w = Lookup<World>(world, Kind::World, "CreateBody");
  if (!w) return 0;
  if (!CheckFinite("CreateBody", x, y, angle, linearDamping, angularDamping, gravityScale)) return 0;
  b2BodyDef def;
  // These codes differ from Box2D's own enumeration, where kinematic is 1 and dynamic is 2, so
  // casting the number would swap the two.
  switch (type) {
    case 0: def.type = b2_staticBody; break;
    case 1: def.type = b2_dynamicBody; break;
    case 2: def.type = b2_kinematicBody; break;
    default: Log(2, "CreateBody: unknown body type " + std::to_string(type)); return 0;
  }
  if (linearDamping < 0 || angularDamping < 0) {
    Log(2, "CreateBody: negative damping");
    return 0;
  }
  // Allocated before the Box2D body because its address goes into the definition's user data.
  // Moving the unique_ptr into the map later does not change that address.
  auto b = std::make_unique<Body>();
  def.position.Set(x, y);
  def.angle = angle;
  def.linearDamping = linearDamping;
  def.angularDamping = angularDamping;
  def.allowSleep = allowSleep != 0;
  def.fixedRotation = fixedRotation != 0;
  def.bullet = isBullet != 0;
  def.gravityScale = gravityScale;
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(b.get());
  b->world = w;
  b->userData = userData;
  b->body = w->world->CreateBody(&def);
  b->handle = Handles().Add(Kind::Body, b.get());
  // The handle is copied out first, since b is empty after the move.
  LfHandle h = b->handle;
  w->bodies[h] = std::move(b);
  return h;
}

LF_EXPORT void DeleteBody(LfHandle world, LfHandle body) {
  World* w = Lookup<World>(world, Kind::World, "DeleteBody");
  Body* b = Lookup<Body>(body, Kind::Body, "DeleteBody");
  if (!w || !b) return;
  // Both handles may be alive and still not belong together; destroying through the wrong world
  // would corrupt Box2D's lists.
  if (b->world != w) {
    Log(2, "DeleteBody: the body is not in that world");
    return;
  }
  DestroyBody(*w, b);
}

LF_EXPORT void ApplyForceToCentreOfBody(LfHandle body, float x, float y) {
  Body* b = Lookup<Body>(body, Kind::Body, "ApplyForceToCentreOfBody");
  // The last argument wakes a sleeping body, which would otherwise ignore the force. Unlike the
  // functions below, this one gives the caller no choice.
  if (b && CheckFinite("ApplyForceToCentreOfBody", x, y)) b->body->ApplyForceToCenter(b2Vec2(x, y), true);
}

LF_EXPORT void ApplyAngularImpulseToBody(LfHandle body, float impulse, LfBool awake) {
  Body* b = Lookup<Body>(body, Kind::Body, "ApplyAngularImpulseToBody");
  if (b && CheckFinite("ApplyAngularImpulseToBody", impulse)) b->body->ApplyAngularImpulse(impulse, awake != 0);
}

LF_EXPORT void ApplyForceToBody(LfHandle body, float forceX, float forceY, float pointX, float pointY, LfBool wake) {
  Body* b = Lookup<Body>(body, Kind::Body, "ApplyForceToBody");
  // The point is in world coordinates. A force whose line misses the centre of mass also adds
  // torque.
  if (b && CheckFinite("ApplyForceToBody", forceX, forceY, pointX, pointY))
    b->body->ApplyForce(b2Vec2(forceX, forceY), b2Vec2(pointX, pointY), wake != 0);
}

LF_EXPORT void ApplyLinearImpulseToBody(LfHandle body, float impulseX, float impulseY, float pointX, float pointY,
                                        LfBool wake) {
  Body* b = Lookup<Body>(body, Kind::Body, "ApplyLinearImpulseToBody");
  if (b && CheckFinite("ApplyLinearImpulseToBody", impulseX, impulseY, pointX, pointY))
    b->body->ApplyLinearImpulse(b2Vec2(impulseX, impulseY), b2Vec2(pointX, pointY), wake != 0);
}

LF_EXPORT void SetBodyTransform(LfHandle body, float x, float y, float angle) {
  Body* b = Lookup<Body>(body, Kind::Body, "SetBodyTransform");
  // This places the body's origin, not its centre of mass, and leaves its velocity unchanged.
  if (b && CheckFinite("SetBodyTransform", x, y, angle)) b->body->SetTransform(b2Vec2(x, y), angle);
}

// Returns {n, id1, ...}, the distinct user data of the bodies being touched: neighbours 7, 9 and 7
// give {2, 7, 9}. The array belongs to the body and holds until the next call for it or until the
// body is deleted.
LF_EXPORT std::int32_t* GetBodyContacts(LfHandle body) {
  Body* b = Lookup<Body>(body, Kind::Body, "GetBodyContacts");
  if (!b) return EmptyInts();
  auto& out = b->contacts;
  out.assign(1, 0);
  for (b2ContactEdge* e = b->body->GetContactList(); e; e = e->next) {
    // Box2D lists a contact as soon as the bounding boxes overlap, so the shapes may not touch
    // yet.
    if (!e->contact->IsTouching()) continue;
    const Body* other = BodyOf(e->other);
    if (!other) continue;
    // The search skips slot 0, which holds a placeholder for the count; otherwise a body with user
    // data 0 would look like a duplicate.
    if (std::find(out.begin() + 1, out.end(), other->userData) == out.end()) out.push_back(other->userData);
  }
  out[0] = static_cast<std::int32_t>(out.size() - 1);
  return out.data();
}

LF_EXPORT float* GetAllBodyInfo(const LfHandle* bodies, std::int32_t count) {
  // One buffer serves all calls, so a result holds only until the next call.
  static std::vector<float> out;
  if (count < 0) {
    Log(2, "GetAllBodyInfo: negative count");
    return EmptyFloats(0);
  }
  // Widening before the multiplication keeps a large count from overflowing 32 bits. The zero fill
  // is what a dead handle's slots keep.
  out.assign(static_cast<std::size_t>(count) * 3, 0.0f);
  if (!bodies) return out.data();
  for (std::int32_t i = 0; i < count; ++i) {
    auto* b = static_cast<Body*>(Handles().Find(bodies[i], Kind::Body));
    if (!b) {
      Log(2, "GetAllBodyInfo: dead or foreign handle at " + std::to_string(i));
      // The slots are skipped, not removed, so results stay aligned with the input: body 2 is
      // always at 6, 7 and 8.
      continue;
    }
    const b2Transform& t = b->body->GetTransform();
    out[3 * i] = t.p.x;
    out[3 * i + 1] = t.p.y;
    out[3 * i + 2] = b->body->GetAngle();
  }
  return out.data();
}

LF_EXPORT std::int32_t GetBodyFixturesCount(LfHandle body) {
  Body* b = Lookup<Body>(body, Kind::Body, "GetBodyFixturesCount");
  return b ? static_cast<std::int32_t>(b->fixtures.size()) : 0;
}

// Indices follow the order in which fixtures were added. DeleteFixture shifts later ones down, so
// an index does not identify a fixture for long, while its handle does.
LF_EXPORT LfHandle GetBodyFixture(LfHandle body, std::int32_t index) {
  Body* b = Lookup<Body>(body, Kind::Body, "GetBodyFixture");
  if (!b) return 0;
  if (index < 0 || static_cast<std::size_t>(index) >= b->fixtures.size()) {
    Log(2, "GetBodyFixture: no fixture " + std::to_string(index));
    return 0;
  }
  return b->fixtures[static_cast<std::size_t>(index)]->handle;
}

// ---- Shapes ----------------------------------------------------------------------------------------

LF_EXPORT LfHandle GetPolygonShapeDef(const float* vertices) {
  std::vector<b2Vec2> pts;
  if (!ReadVertices("GetPolygonShapeDef", vertices, 3, b2_maxPolygonVertices, pts)) return 0;
  std::string why;
  // Checked before Set, which expects usable points and asserts on degenerate ones in debug
  // builds.
  if (!ValidPolygon(pts.data(), static_cast<int>(pts.size()), why)) {
    Log(2, "GetPolygonShapeDef: " + why);
    return 0;
  }
  auto s = std::make_unique<Shape>();
  s->type = Shape::Type::Polygon;
  s->polygon.Set(pts.data(), static_cast<int32>(pts.size()));
  s->centroid[0] = s->polygon.m_centroid.x;
  s->centroid[1] = s->polygon.m_centroid.y;
  return AddShape(std::move(s));
}

LF_EXPORT LfHandle GetCircleShapeDef(float radius, float x, float y) {
  if (!CheckFinite("GetCircleShapeDef", radius, x, y)) return 0;
  // A radius of 0 is accepted.
  if (radius < 0) {
    Log(2, "GetCircleShapeDef: negative radius");
    return 0;
  }
  auto s = std::make_unique<Shape>();
  s->type = Shape::Type::Circle;
  s->circle.m_radius = radius;
  s->circle.m_p.Set(x, y);
  s->centroid[0] = x;
  s->centroid[1] = y;
  return AddShape(std::move(s));
}

LF_EXPORT LfHandle GetEdgeShapeDef(float x1, float y1, float x2, float y2) {
  if (!CheckFinite("GetEdgeShapeDef", x1, y1, x2, y2)) return 0;
  b2Vec2 a(x1, y1), b(x2, y2);
  if (!LongEnough(a, b)) {
    Log(2, "GetEdgeShapeDef: an edge no longer than the linear slop");
    return 0;
  }
  auto s = std::make_unique<Shape>();
  s->type = Shape::Type::Edge;
  s->edge.SetTwoSided(a, b);
  // The midpoint stands as centroid: (0, 0) to (4, 2) gives (2, 1).
  s->centroid[0] = 0.5f * (x1 + x2);
  s->centroid[1] = 0.5f * (y1 + y2);
  return AddShape(std::move(s));
}

LF_EXPORT LfHandle GetChainShapeDef(const float* vertices, LfBool isLoop) {
  std::vector<b2Vec2> pts;
  bool loop = isLoop != 0;
  if (!ReadVertices("GetChainShapeDef", vertices, loop ? 3 : 2, kMaxChainPoints, pts)) return 0;
  // Four points make three segments when open and four as a loop, where the modulus below joins
  // the last point to the first. ReadVertices has ensured at least two points, so the subtraction
  // cannot wrap.
  std::size_t segments = loop ? pts.size() : pts.size() - 1;
  for (std::size_t i = 0; i < segments; ++i)
    if (!LongEnough(pts[i], pts[(i + 1) % pts.size()])) {
      Log(2, "GetChainShapeDef: segment " + std::to_string(i) + " is no longer than the linear slop");
      return 0;
    }
  auto s = std::make_unique<Shape>();
  s->type = Shape::Type::Chain;
  // Only the points are kept; AddFixture builds the edges from them.
  s->chain = std::move(pts);
  s->loop = loop;
  return AddShape(std::move(s));
}

// Fixtures already made from the shape are unaffected, as they hold Box2D's clones.
LF_EXPORT void ReleaseShape(LfHandle shape) {
  if (!Lookup<Shape>(shape, Kind::Shape, "ReleaseShape")) return;
  Handles().Remove(shape);
  AllShapes().erase(shape);
}

LF_EXPORT float* GetPolyShapeCentroid(LfHandle shape) {
  Shape* s = Lookup<Shape>(shape, Kind::Shape, "GetPolyShapeCentroid");
  // The pointer leads into the shape itself and dangles once ReleaseShape has erased it.
  return s ? s->centroid : EmptyFloats(2);
}

// ---- Fixtures --------------------------------------------------------------------------------------

LF_EXPORT LfHandle AddFixture(LfHandle body, std::int32_t shapeType, LfHandle shape, float density, float friction,
                              float restitution, LfBool isSensor, std::int32_t userData) {
  Body* b = Lookup<Body>(body, Kind::Body, "AddFixture");
  Shape* s = Lookup<Shape>(shape, Kind::Shape, "AddFixture");
  if (!b || !s) return 0;
  if (!CheckFinite("AddFixture", density, friction, restitution)) return 0;
  if (density < 0) {
    Log(2, "AddFixture: negative density");
    return 0;
  }
  static constexpr Shape::Type kCodes[] = {Shape::Type::Polygon, Shape::Type::Circle, Shape::Type::Edge,
                                           Shape::Type::Chain};
  // The range test comes first because shapeType indexes kCodes. The caller's code, 0 to 3 in the
  // order above, must agree with the type stored in the shape.
  if (shapeType < 0 || shapeType > 3 || kCodes[shapeType] != s->type) {
    Log(2, "AddFixture: shape type " + std::to_string(shapeType) + " does not match the shape");
    return 0;
  }
  auto f = std::make_unique<Fixture>();
  f->body = b;
  f->userData = userData;
  b2FixtureDef def;
  def.density = density;
  def.friction = friction;
  def.restitution = restitution;
  def.isSensor = isSensor != 0;
  // Each Box2D fixture made from this definition carries the same pointer, so any segment of a
  // chain leads back to the one Fixture.
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(f.get());
  if (s->type == Shape::Type::Chain) {
    // Box2D 2.4's chains are one-sided; ours are two-sided edges under one handle.
    std::size_t n = s->chain.size();
    std::size_t segments = s->loop ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      b2EdgeShape e;
      e.SetTwoSided(s->chain[i], s->chain[(i + 1) % n]);
      // The edge lives only for this pass of the loop, which is enough because CreateFixture
      // clones the shape.
      def.shape = &e;
      f->parts.push_back(b->body->CreateFixture(&def));
    }
  } else {
    def.shape = s->Primary();
    f->parts.push_back(b->body->CreateFixture(&def));
  }
  // Runs after the last part is added, since creating a part with density recomputes the body's
  // mass.
  EnsureMass(b->body);
  f->handle = Handles().Add(Kind::Fixture, f.get());
  LfHandle h = f->handle;
  b->fixtures.push_back(std::move(f));
  return h;
}

LF_EXPORT void SetFixtureFilterData(LfHandle fixture, std::int16_t groupIndex, std::uint16_t categoryBits,
                                    std::uint16_t maskBits) {
  Fixture* f = Lookup<Fixture>(fixture, Kind::Fixture, "SetFixtureFilterData");
  if (!f) return;
  b2Filter filter;
  filter.groupIndex = groupIndex;
  filter.categoryBits = categoryBits;
  filter.maskBits = maskBits;
  // A chain has one Box2D fixture per segment, and a segment left out would keep its old filter.
  for (b2Fixture* part : f->parts) part->SetFilterData(filter);
}

LF_EXPORT void DeleteFixture(LfHandle body, LfHandle fixture) {
  Body* b = Lookup<Body>(body, Kind::Body, "DeleteFixture");
  Fixture* f = Lookup<Fixture>(fixture, Kind::Fixture, "DeleteFixture");
  if (!b || !f) return;
  if (f->body != b) {
    Log(2, "DeleteFixture: the fixture is not on that body");
    return;
  }
  // The Box2D parts go first, while f still holds the list of them.
  for (b2Fixture* part : f->parts) b->body->DestroyFixture(part);
  // Box2D recomputes the mass when a fixture goes, so losing the last one with density could leave
  // a dynamic body without any.
  EnsureMass(b->body);
  Handles().Remove(f->handle);
  // Erasing frees f, so its handle has to be read and removed before this. The predicate compares
  // addresses only.
  std::erase_if(b->fixtures, [f](const std::unique_ptr<Fixture>& p) { return p.get() == f; });
}
