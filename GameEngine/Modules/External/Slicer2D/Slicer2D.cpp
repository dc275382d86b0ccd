/*
 * Cuts a body's outline with a clip polygon and rebuilds the resulting bodies from chain fixtures.
 * A world-space clip is brought into local space, then its relation to the outline decides between
 * deleting the body, punching a hole, splitting it or leaving it alone. Both the split and the
 * hole path end in AddFixtures, which creates the fixtures and has the target's slicer sort them
 * again through Initialize. Outlines must be read before DeleteFixtures, since a deleted fixture
 * has no points to give.
 */
#include "GameEngine/Modules/External/Slicer2D/Slicer2D.h"

#include "GameEngine/Modules/External/Aqualoom2D/AQManager.h"
#include "GameEngine/Modules/External/MathLib/Geometric.h"
#include "GameEngine/Modules/External/Slicer2D/SliceManager.h"
#include "GameEngine/Modules/External/Slicer2D/SliceMeshRenderer.h"
#include "GameEngine/Modules/External/Slicer2D/Slicer2DComponents.h"
#include "Platform/Core/FreeHold.h"
#include "Platform/Core/LayerMask.h"
#include "Platform/Core/Registration/ComponentTypes.h"
#include "Platform/Core/Transform.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Modules::External::Slice2D {

using MathLib::Geometric;
using MathLib::PolyWithPoly;

namespace {
constexpr float kMinArea = 0.25f;  // outlines this small are not made

// The relation of two outlines without reordering the callers' lists.
PolyWithPoly Relation(const Slicer2D::Polygon& a, const Slicer2D::Polygon& b) {
  Slicer2D::Polygon x = a, y = b;
  return Geometric::GetPolyRelationShip(x, y);
}
}  // namespace

Slicer2D::Polygon Slicer2D::PointsOf(const Engine::Handle<AQFixtureChainShape>& fixture) {
  AQFixtureChainShape* f = fixture.Get();
  return f ? f->GetPoints() : Polygon{};
}

// Registers with the manager and draws the first mesh. The early returns leave smanager unset, so
// OnDestroy then has nothing to unregister.
void Slicer2D::Start() {
  Initialize();
  const std::string& me = gameObject()->name();
  if (fixtures.empty() || body.IsNull()) {
    Engine::Debug::LogError("Slicer2D on '" + me + "' has no " + (body.IsNull() ? "AQBody" : "chain fixture") +
                            ": it is not sliceable");
    return;
  }
  // Stored because OnDestroy passes the same key to the manager, even if the object's layer has
  // changed by then.
  layerMask = Engine::LayerMask::LayerToName(gameObject()->layer());
  SliceManager* manager = Engine::Object::FindObjectOfType<SliceManager>();
  if (!manager) {
    Engine::Debug::LogError("Slicer2D on '" + me + "' finds no SliceManager in the scene: it is not sliceable");
    return;
  }
  smanager = manager;
  manager->AddSlicer(layerMask, this);
  // Added here for new pieces as well, which is why Slicer2DComponents::Copy leaves this component
  // out.
  SliceMeshRenderer& r = gameObject()->AddComponent<SliceMeshRenderer>();
  renderer = &r;
  r.Render();
}

void Slicer2D::OnDestroy() {
  // Set before anything else, so that a Slice or Render reaching this object later returns at
  // once.
  disposed = true;
  if (SliceManager* m = smanager.Get()) m->AddRemoveSlicer(layerMask, this);
}

// Collects the fixtures again and puts the outer one first. The scan moves to a fixture whenever
// it contains the best so far: for hole, outer, hole the index goes from 0 to 1 and stays there,
// giving outer, hole, hole. Without a body or fixtures the members are left null or empty for
// Start to report.
void Slicer2D::Initialize() {
  body = GetComponent<AQBody>();
  std::vector<AQFixtureChainShape*> all = GetComponents<AQFixtureChainShape>();
  fixtures.clear();
  if (all.empty()) return;
  std::size_t outline = 0;
  for (std::size_t i = 1; i < all.size(); ++i)
    if (Relation(all[outline]->GetPoints(), all[i]->GetPoints()) == PolyWithPoly::BINCLUDEA) outline = i;
  fixtures.emplace_back(all[outline]);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (i != outline) fixtures.emplace_back(all[i]);
}

bool Slicer2D::Slice(const Polygon& clip) {
  Engine::FreeHold hold;
  if (disposed) return false;
  copy.clear();
  // Fixture points are in local space, so the clip has to be as well before the two are compared.
  for (const Engine::Vector3& p : clip) copy.push_back(transform()->InverseTransformPoint(p));
  if (fixtures.empty()) return false;
  bool result = Slice(PointsOf(fixtures[0]), copy);
  // Runs whatever the result, and the handle is looked up only now because the cut may have
  // destroyed the renderer.
  if (SliceMeshRenderer* r = renderer.Get()) r->Render();
  return result;
}

// False covers several outcomes: nothing was cut, the clip covered the body and deleted it, or the
// last piece was too small to keep.
bool Slicer2D::Slice(const Polygon& cliped, const Polygon& clip) {
  Engine::FreeHold hold;
  if (disposed) return false;
  holeList.clear();
  tmpHoleList.clear();
  // A clip without area cuts nothing away; traced against it, its doubled-back edges would make
  // pieces of more material than the body had.
  if (clip.size() < 3 || !(Geometric::PolyArea(clip) > 0)) return false;
  // Working copies, since the relation test takes its arguments by reference and may reorder them.
  auto outline = std::make_shared<Polygon>(cliped);
  auto cut = std::make_shared<Polygon>(clip);
  switch (Geometric::GetPolyRelationShip(*outline, *cut)) {
    case PolyWithPoly::BINCLUDEA:
      Delete();
      return false;
    case PolyWithPoly::AINCLUDEB:
      return Hole(*cut);
    case PolyWithPoly::INTERSECT:
      break;
    default:
      return false;
  }
  std::vector<PolygonRef> pieces = clipping_.WeilerAtherton(outline, cut, PolyCollectionType::ASUBB);
  if (pieces.empty()) return false;
  // The holes are copied once, before the last pass deletes the fixtures; every piece is then
  // tested against the same list. Index 0 is the outline and is left out.
  for (std::size_t i = 1; i < fixtures.size(); ++i) holeList.push_back(std::make_shared<Polygon>(PointsOf(fixtures[i])));
  bool result = false;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    PolygonRef piece = pieces[k];
    tmpHoleList.clear();
    for (const PolygonRef& h : holeList) {
      switch (Geometric::GetPolyRelationShip(*piece, *h)) {
        case PolyWithPoly::AINCLUDEB:
          // This hole lies wholly inside the piece and goes with it as a fixture of its own.
          tmpHoleList.push_back(h);
          break;
        case PolyWithPoly::INTERSECT: {
          // The hole bites into the outline; where nothing is left of the subtraction the piece keeps
          // its outline, without this hole.
          std::vector<PolygonRef> rings = clipping_.WeilerAtherton(piece, h, PolyCollectionType::ASUBB);
          if (!rings.empty()) piece = rings.front();
          break;
        }
        default:
          break;
      }
    }
    // The outline goes in after its holes; Initialize finds it by containment and moves it to the
    // front.
    tmpHoleList.push_back(piece);
    Engine::GameObject* go = nullptr;
    // With three pieces, passes 0 and 1 fill new objects and pass 2 refills this one. The old
    // fixtures must go before AddFixtures runs, or its Initialize would collect them along with
    // the new ones.
    if (k + 1 == pieces.size()) {
      DeleteFixtures();
      go = gameObject();
    } else {
      go = CreateGameObject();
    }
    // Overwritten on each pass, so the value returned is that of the last piece, the one kept in
    // this object.
    result = AddFixtures(go, tmpHoleList);
  }
  return result;
}

// Folds the old holes into the new one, then rebuilds this object. If the first old hole lies
// apart and the second overlaps the clip in a single ring, the list ends as first hole, merged
// hole, outline.
bool Slicer2D::Hole(const Polygon& clip) {
  Engine::FreeHold hold;
  std::vector<PolygonRef> list;
  auto cur = std::make_shared<Polygon>(clip);
  for (std::size_t i = 1; i < fixtures.size(); ++i) {
    auto h = std::make_shared<Polygon>(PointsOf(fixtures[i]));
    switch (Geometric::GetPolyRelationShip(*cur, *h)) {
      case PolyWithPoly::NOINCLUDE:
        list.push_back(h);
        break;
      case PolyWithPoly::INTERSECT: {
        std::vector<PolygonRef> rings = clipping_.WeilerAtherton(h, cur, PolyCollectionType::AUNIONB);
        if (rings.size() == 1) {
          cur = rings.front();
        } else if (rings.empty()) {
          cur = h;
        } else {
          // The largest ring is the merged hole; the others are islands of material the holes enclose,
          // except a ring that crossed the best so far before a larger one took its place.
          std::size_t best = 0;
          float bestArea = Geometric::PolyArea(*rings[0]);
          // For ring areas 2, 9 and 1, best moves from 0 to 1, and rings 0 and 2 become bodies of
          // their own. Ring 0 is set aside instead if it crossed ring 1.
          std::vector<bool> aside(rings.size(), false);
          for (std::size_t k = 1; k < rings.size(); ++k) {
            PolyWithPoly relation = Relation(*rings[best], *rings[k]);
            float area = Geometric::PolyArea(*rings[k]);
            if (area > bestArea) {
              if (relation == PolyWithPoly::INTERSECT) aside[best] = true;
              best = k;
              bestArea = area;
            }
          }
          cur = rings[best];
          for (std::size_t k = 0; k < rings.size(); ++k)
            if (k != best && !aside[k]) AddFixtures(CreateGameObject(), {rings[k]});
        }
        break;
      }
      case PolyWithPoly::BINCLUDEA:
        // The old hole already contains the new one, so it carries on as the current hole.
        cur = h;
        break;
      default:  // the new hole swallows h
        break;
    }
  }
  list.push_back(cur);
  // Read before DeleteFixtures, after which fixtures is empty.
  list.push_back(std::make_shared<Polygon>(fixtures.empty() ? Polygon{} : PointsOf(fixtures[0])));
  DeleteFixtures();
  return AddFixtures(gameObject(), list);
}

void Slicer2D::DeleteFixtures() {
  for (const auto& f : fixtures)
    if (AQFixtureChainShape* fixture = f.Get()) fixture->Delete();
  fixtures.clear();
}

// Also the cleanup for targets that end up without an outline: the body or object is destroyed,
// which can be this object itself. The target's own slicer, not this one, is initialized.
bool Slicer2D::AddFixtures(Engine::GameObject* go, const std::vector<PolygonRef>& polys) {
  Engine::FreeHold hold;
  if (!go || go->IsDestroyed()) return false;
  AQBody* b = go->GetComponent<AQBody>();
  int made = 0;
  for (const PolygonRef& p : polys) {
    // The negated comparison skips outlines with a NaN area too.
    if (!p || !(Geometric::PolyArea(*p) > kMinArea)) continue;
    AQFixtureChainShape& f = go->AddComponent<AQFixtureChainShape>();
    f.IsLoop = true;
    f.IsEdge = true;
    f.DefinePoints(*p);
    if (b) f.Initialise(*b);
    ++made;
  }
  if (made > 0) {
    if (Slicer2D* s = go->GetComponent<Slicer2D>()) s->Initialize();
    return true;
  }
  if (b)
    b->Delete();
  else
    Engine::Object::DestroyImmediate(go);
  return false;
}

void Slicer2D::Delete() {
  Engine::FreeHold hold;
  // Without a body the object is destroyed directly, unless that has already happened.
  if (AQBody* b = body.Get())
    b->Delete();
  else if (!gameObject()->IsDestroyed())
    Engine::Object::DestroyImmediate(gameObject());
}

// The caller must add fixtures before the new slicer's Start runs, since Start reports an object
// without them as not sliceable.
Engine::GameObject* Slicer2D::CreateGameObject() {
  Engine::GameObject& source = *gameObject();
  Engine::Transform& from = *transform();
  Engine::GameObject& go = Engine::GameObject::Create(source.name(), source.scene());
  go.SetLayer(source.layer());
  go.transform()->SetParent(from.parent(), false);
  // The world pose is set after the parent, so it holds whatever the parent's transform is.
  go.transform()->SetPosition(from.position());
  go.transform()->SetRotation(from.rotation());
  AQBody& b = go.AddComponent<AQBody>();
  if (const AQBody* s = body.Get()) {
    b.BodyType = s->BodyType;
    b.LinearDamping = s->LinearDamping;
    b.AngularDamping = s->AngularDamping;
    b.GravityScale = s->GravityScale;
    b.FixedRotation = s->FixedRotation;
  }
  // The piece joins the source body's manager where there is one; the scene search is only the
  // fallback.
  AQManager* manager = body.IsNull() ? nullptr : body.Get()->aqman.Get();
  if (!manager) manager = Engine::Object::FindObjectOfType<AQManager>();
  if (manager)
    b.Initialise(*manager);
  else
    Engine::Debug::LogError("Slicer2D on '" + source.name() + "': no AQManager in the scene; the new piece has no native body");
  // Copy skips the slicer, so the texture has to be handed over here.
  go.AddComponent<Slicer2D>().mainTexture = mainTexture;
  Slicer2DComponents::Copy(*this, go);
  return &go;
}

}  // namespace Lumeko::Modules::External::Slice2D

namespace Lumeko::Modules::External::Slice2D {

LUMEKO_REFLECT(Slicer2D) {
  using P = Slicer2D::Polygon;
  r.Name("Lumeko.Modules.External.Slice2D.Slicer2D").Base<Engine::ScriptBehaviour>();
  Engine::ComponentConstructor(r);
  r.Field("mainTexture", &Slicer2D::mainTexture);
  r.Field("layerMask", &Slicer2D::layerMask);
  r.Property("body", [](const Slicer2D& s) { return s.body.Get(); });
  r.Property("smanager", [](const Slicer2D& s) { return s.smanager.Get(); });
  r.Property("renderer", [](const Slicer2D& s) { return s.renderer.Get(); });
  r.Field("disposed", &Slicer2D::disposed);
  r.Property("fixtures", [](const Slicer2D& s) {
    std::vector<AQFixtureChainShape*> out;
    // Entries whose fixture is gone are left out, so script indices can differ from those in the
    // C++ list.
    for (const auto& f : s.fixtures)
      if (AQFixtureChainShape* x = f.Get()) out.push_back(x);
    return out;
  });
  r.Field("copy", &Slicer2D::copy);
  // Scripts read the cut's lists as copies of their outlines.
  auto lists = [](const std::vector<Slicer2D::PolygonRef>& l) {
    std::vector<P> out;
    for (const auto& p : l) out.push_back(p ? *p : P{});
    return out;
  };
  r.Property("holeList", [lists](const Slicer2D& s) { return lists(s.holeList); });
  r.Property("tmpHoleList", [lists](const Slicer2D& s) { return lists(s.tmpHoleList); });
  r.Method("Slice", [](Slicer2D& s, P clip) { return s.Slice(clip); }).Names("clip");
  r.Method("Slice", [](Slicer2D& s, P cliped, P clip) { return s.Slice(cliped, clip); }).Names("cliped", "clip");
  r.Method("Initialize", &Slicer2D::Initialize);
  r.Method("CreateGameObject", &Slicer2D::CreateGameObject);
  // Wraps each script outline in a shared pointer, the form the C++ method takes.
  r.Method("AddFixtures", [](Slicer2D& s, Engine::GameObject* go, std::vector<P> polys) {
     std::vector<Slicer2D::PolygonRef> refs;
     for (auto& p : polys) refs.push_back(std::make_shared<P>(std::move(p)));
     return s.AddFixtures(go, refs);
   }).Names("go", "polys");
  r.Method("Delete", &Slicer2D::Delete);
}

}  // namespace Lumeko::Modules::External::Slice2D
