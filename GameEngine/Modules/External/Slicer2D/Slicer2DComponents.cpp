/*
 * Fills a newly made piece with copies of its source's remaining components, then aligns the
 * enabled flags. Skipped filters out what the slicer builds for each piece itself, and the rest is
 * created through the reflection registry and filled field by field. The flags come in a second
 * pass, once the target has its full set of components.
 */
#include "GameEngine/Modules/External/Slicer2D/Slicer2DComponents.h"

#include <typeinfo>

#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/LuaBehaviour.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureChainShape.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixturePoly.h"
#include "GameEngine/Modules/External/Slicer2D/SliceMeshRenderer.h"
#include "GameEngine/Modules/External/Slicer2D/Slicer2D.h"
#include "Platform/Core/Registration/ComponentTypes.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/MeshRenderer.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Input/SpringJoint2D.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Reflect.h"
#include "Platform/Text/ArgumentException.h"

namespace Lumeko::Modules::External::Slice2D {

namespace {
// dynamic_cast matches derived types too, so one test for Collider2D covers each kind of 2D
// collider. Copying these would double the body and outlines that CreateGameObject and AddFixtures
// make, or the renderer that Start adds.
bool Skipped(const Engine::Component& c) {
  return dynamic_cast<const Engine::Transform*>(&c) || dynamic_cast<const Engine::Collider2D*>(&c) ||
         dynamic_cast<const AQBody*>(&c) || dynamic_cast<const AQFixtureChainShape*>(&c) ||
         dynamic_cast<const AQFixturePoly*>(&c) || dynamic_cast<const Slicer2D*>(&c) ||
         dynamic_cast<const SliceMeshRenderer*>(&c);
}
}  // namespace

void Slicer2DComponents::Copy(const Slicer2D& slicer, Engine::GameObject& target) {
  Engine::GameObject& source = *slicer.gameObject();
  for (Engine::Component* c : source.GetAllComponents()) {
    if (!c || Skipped(*c)) continue;
    if (auto* joint = dynamic_cast<Engine::SpringJoint2D*>(c)) {
      // Joints are handled before the generic path, and just the connected body is carried over.
      target.AddComponent<Engine::SpringJoint2D>().SetConnectedBody(joint->connectedBody());
      continue;
    }
    Engine::Reflection::Type type = Engine::RegisteredTypeOf(*c);
    Engine::Component* made = type ? Engine::AddComponent(target, type) : nullptr;
    if (!made) {
      Engine::Debug::LogWarning("Slicer2DComponents.Copy: " + (type ? type.FullName() : std::string(typeid(*c).name())) +
                                " has no registered constructor; the piece of '" + source.name() + "' goes without it");
      // One type that can't be made doesn't stop the copy; the remaining components still follow.
      continue;
    }
    Engine::CopyPublicFields(*c, *made, type);
    // Comes after the field copy, so the script runs again with the copied values in place.
    if (auto* script = dynamic_cast<Framework::XLuas::LuaBehaviour*>(made)) script->ReSetLua("");
    if (auto* to = dynamic_cast<Engine::MeshRenderer*>(made)) {
      // The reference cast would throw on a mismatch, but made was created from the registered
      // type of c.
      const auto& from = dynamic_cast<const Engine::MeshRenderer&>(*c);
      to->SetSortingLayerName(from.sortingLayerName());
      to->sortingLayerID = from.sortingLayerID;
      to->sortingOrder = from.sortingOrder;
      to->SetSharedMaterial(from.sharedMaterial());
    }
  }
  const std::vector<Engine::Behaviour*> sources = source.GetComponentsInChildren<Engine::Behaviour>(true);
  for (Engine::Behaviour* b : target.GetComponentsInChildren<Engine::Behaviour>(true)) {
    for (Engine::Behaviour* s : sources) {
      // The exact type has to match, so a base class doesn't stand in for a derived one. A
      // behaviour with no counterpart keeps its own flag.
      if (typeid(*s) != typeid(*b)) continue;
      b->SetEnabled(s->enabled());
      break;
    }
  }
}

LUMEKO_REFLECT(Slicer2DComponents) {
  r.Name("Lumeko.Modules.External.Slice2D.Slicer2DComponents").Kind(Engine::Reflection::TypeKind::StaticClass);
  // Takes pointers so that a null from a script raises an argument exception before Copy's
  // references are formed.
  r.StaticMethod("Copy", [](const Slicer2D* slicer, Engine::GameObject* target) {
     if (!slicer) throw Engine::ArgumentNullException("slicer");
     if (!target) throw Engine::ArgumentNullException("target");
     Slicer2DComponents::Copy(*slicer, *target);
   }).Names("slicer", "target");
}

}  // namespace Lumeko::Modules::External::Slice2D
