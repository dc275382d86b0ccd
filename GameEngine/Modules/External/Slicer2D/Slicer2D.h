// The slicer of one sliceable body: cuts the body's outline with a clip polygon. Each piece becomes a
// body of its own that keeps the texture under it and the old holes inside it; a clip inside the body
// punches a hole that merges with the old ones; a clip covering the body deletes it.
//
// Invariants:
//  - `fixtures` holds the object's chain fixtures, element 0 the outer outline, the rest holes, as
//    Initialize last found them.
//  - Every entry point (both Slice forms, Hole, AddFixtures, Delete) holds destroyed objects' memory
//    (FreeHold) while it runs: a cut destroys its own body and fixtures at once, and the code after it
//    still reads them (handles already null, `disposed` set).
//  - Outline lists are shared-owned; a deleted fixture's outline lives on in `holeList`.
//  - The last piece stays in this object (its scene identity and components); the others are new
//    objects made by CreateGameObject, registered and rendered on their first frame.
//  - Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Modules/External/Aqualoom2D/AQBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureChainShape.h"
#include "GameEngine/Modules/External/Slicer2D/Detail/SliceClipping.h"
#include "Platform/Assets/Texture.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::Modules::External::Slice2D {

class SliceManager;
class SliceMeshRenderer;

class Slicer2D final : public Engine::ScriptBehaviour {
 public:
  using Polygon = std::vector<Engine::Vector3>;
  using PolygonRef = std::shared_ptr<Polygon>;

  std::shared_ptr<Engine::Texture> mainTexture;
  std::string layerMask;
  Engine::Handle<AQBody> body;
  Engine::Handle<SliceManager> smanager;
  Engine::Handle<SliceMeshRenderer> renderer;
  bool disposed = false;
  std::vector<Engine::Handle<AQFixtureChainShape>> fixtures;
  Polygon copy;  // the last clip, in the object's local space
  std::vector<PolygonRef> holeList;
  std::vector<PolygonRef> tmpHoleList;

  // `clip` in world space.
  bool Slice(const Polygon& clip);
  // Both in the object's local space: `cliped` is the outline to cut.
  bool Slice(const Polygon& cliped, const Polygon& clip);
  void Initialize();
  // A new body like this one (name, layer, parent, world pose, body settings, texture, other
  // components), without outlines.
  Engine::GameObject* CreateGameObject();
  // Outlines of area above 0.25 become loop fixtures of `go`; with none, `go`'s body is deleted.
  bool AddFixtures(Engine::GameObject* go, const std::vector<PolygonRef>& polys);
  // Deletes the body, which destroys this object at once.
  void Delete();

  // The outline of a fixture entry, or an empty list when it is gone.
  static Polygon PointsOf(const Engine::Handle<AQFixtureChainShape>& fixture);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool Hole(const Polygon& clip);
  void DeleteFixtures();
  Detail::SliceClipping clipping_;
};
LUMEKO_REFLECTABLE(Slicer2D);

}  // namespace Lumeko::Modules::External::Slice2D
