// Inside liquidfundll: the handle table and the records behind every handle.
//
// Invariants:
//  - Every live object has exactly one handle; a handle names one kind of object, is never 0 and is
//    never given out again once its object is gone (slot index + generation, a slot retired before its
//    generation would wrap).
//  - A world owns its bodies, joints, recorder and particle systems; a body owns its fixtures; shapes
//    belong to no world and go with ReleaseShape or the end of the last world.
//  - Box2D's user data of a body, fixture or joint points at its record here.
//  - A gear joint is destroyed before either of the joints it couples, so Box2D never reads a freed
//    joint or body through it.
#pragma once

#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/NativePhysics/LiquidFunApi.h"

namespace Engine::NativePhysics {

class ParticleSystem;
struct ParticleGroup;

enum class Kind : std::uint8_t { None, World, Body, Fixture, Shape, Joint, System, Group, Recorder };

class HandleTable {
 public:
  LfHandle Add(Kind kind, void* object);
  void* Find(LfHandle handle, Kind kind) const;
  void Remove(LfHandle handle);
  // Points a live handle at another object of its kind (a merged particle group).
  void Rebind(LfHandle handle, void* object);
  // The live objects of a kind.
  std::vector<void*> Objects(Kind kind) const;

 private:
  struct Slot {
    std::uint32_t generation = 0;
    Kind kind = Kind::None;
    void* object = nullptr;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

HandleTable& Handles();

// Level 0 info, 1 warning, 2 error; through the hook the caller set.
void Log(int level, const std::string& message);
void SetHook(LfLogHook hook);

// The live object of that kind, or null with the refusal logged for `where`.
template <class T>
T* Lookup(LfHandle handle, Kind kind, const char* where) {
  void* p = Handles().Find(handle, kind);
  if (!p) Log(2, std::string(where) + ": " + (handle ? "dead or foreign handle" : "null handle"));
  return static_cast<T*>(p);
}

inline bool Finite(float v) { return std::isfinite(v); }
template <class... F>
bool Finite(float v, F... more) {
  return std::isfinite(v) && Finite(more...);
}
// Logs and gives false when a value is not finite.
template <class... F>
bool CheckFinite(const char* where, F... values) {
  if (Finite(values...)) return true;
  Log(2, std::string(where) + ": a number is not finite");
  return false;
}

struct World;
struct Body;

struct Shape {
  enum class Type { Polygon, Circle, Edge, Chain };
  LfHandle handle = 0;
  Type type = Type::Polygon;
  b2PolygonShape polygon;
  b2CircleShape circle;
  b2EdgeShape edge;
  std::vector<b2Vec2> chain;  // points; segments i..i+1, and n-1..0 when looped
  bool loop = false;
  float centroid[2] = {0, 0};
  // The shape Box2D tests against (the polygon, circle or edge; null for a chain).
  const b2Shape* Primary() const;
};

struct Fixture {
  LfHandle handle = 0;
  Body* body = nullptr;
  std::vector<b2Fixture*> parts;  // a chain is several two-sided edges under one handle
  std::int32_t userData = 0;
};

struct Body {
  LfHandle handle = 0;
  World* world = nullptr;
  b2Body* body = nullptr;
  std::int32_t userData = 0;
  std::vector<std::unique_ptr<Fixture>> fixtures;
  std::vector<std::int32_t> contacts;  // GetBodyContacts' buffer
};

struct Joint {
  LfHandle handle = 0;
  World* world = nullptr;
  b2Joint* joint = nullptr;
  // Box2D 2.4 takes stiffness and damping; callers set frequency and damping ratio, kept here and
  // turned into stiffness and damping at each setter.
  float frequency = 0;
  float dampingRatio = 0;
  float restLength = 0;          // distance joints: rigid at this length while the frequency is 0
  std::vector<Joint*> gears;     // gear joints coupling this one
  Joint* partners[2] = {nullptr, nullptr};  // for a gear joint: the two joints it couples
};

class Recorder : public b2ContactListener {
 public:
  LfHandle handle = 0;
  World* world = nullptr;
  std::vector<float> ff, pf, pp;  // this step's records
  std::vector<float> buffer;      // UpdateContactListener's result
  void Clear() {
    ff.clear();
    pf.clear();
    pp.clear();
  }
  void BeginContact(b2Contact* contact) override;
};

class Goodbyes : public b2DestructionListener {
 public:
  World* world = nullptr;
  void SayGoodbye(b2Joint* joint) override;
  void SayGoodbye(b2Fixture*) override {}
};

struct World {
  LfHandle handle = 0;
  std::unique_ptr<b2World> world;
  Goodbyes goodbyes;
  std::map<LfHandle, std::unique_ptr<Body>> bodies;
  std::map<LfHandle, std::unique_ptr<Joint>> joints;
  std::unique_ptr<Recorder> recorder;
  std::vector<std::unique_ptr<ParticleSystem>> systems;
  std::vector<float> raycast;  // RaycastWorld's buffer
  ~World();
};

inline Body* BodyOf(b2Body* b) { return reinterpret_cast<Body*>(b->GetUserData().pointer); }
inline Fixture* FixtureOf(b2Fixture* f) { return reinterpret_cast<Fixture*>(f->GetUserData().pointer); }
inline Joint* JointOf(b2Joint* j) { return reinterpret_cast<Joint*>(j->GetUserData().pointer); }

// Destroys a joint record and its Box2D joint, gear joints on it first.
void DestroyJoint(World& w, Joint* j);
// Removes the handle and record of a joint Box2D destroyed (or is about to destroy) itself.
void ForgetJoint(World& w, Joint* j);

// Deletes a body with its fixtures and joints, the gear joints on those first.
void DestroyBody(World& w, Body* b);
// Every live shape, by handle.
std::map<LfHandle, std::unique_ptr<Shape>>& AllShapes();

// Polygon checks Box2D would assert on: 3..8 points that keep 3 of positive area after welding.
bool ValidPolygon(const b2Vec2* points, int count, std::string& why);

// Empty results of each layout, for refused calls.
float* EmptyFloats(int zeros);
std::int32_t* EmptyInts();

}  // namespace Engine::NativePhysics
