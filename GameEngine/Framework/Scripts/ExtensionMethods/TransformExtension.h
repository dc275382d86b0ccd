// Positioning shortcuts and hierarchy queries on transforms.
#pragma once

#include <string>
#include <vector>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Transform.h"
#include "Platform/Core/Vector3.h"

namespace Lumeko::Framework::ExtensionMethods {

// Stateless helpers that take the transform as their first argument. The templates are defined
// here so that each caller can instantiate them for its own component type.
struct TransformExtension {
  static void SetX(Engine::Transform& t, float v);
  static void SetY(Engine::Transform& t, float v);
  static void SetZ(Engine::Transform& t, float v);
  static void SetXY(Engine::Transform& t, Engine::Vector3 v);
  static void SetXZ(Engine::Transform& t, Engine::Vector3 v);
  static void SetLocalX(Engine::Transform& t, float v);
  static void SetLocalY(Engine::Transform& t, float v);
  static void SetLocalZ(Engine::Transform& t, float v);
  static void SetLocalAngleX(Engine::Transform& t, float v);
  static void SetLocalAngleY(Engine::Transform& t, float v);
  static void SetLocalAngleZ(Engine::Transform& t, float v);
  static void SetLocalScaleX(Engine::Transform& t, float v);
  static void SetLocalScaleY(Engine::Transform& t, float v);
  static void SetLocalScaleZ(Engine::Transform& t, float v);
  static int GetActiveChildCount(const Engine::Transform& t);
  static std::string GetPath(const Engine::Transform& t);
  static int IndexInParent(const Engine::Transform& t);
  static void SetActiveInChildren(Engine::Transform& t, bool active);
  static bool EqualsInHierarchy(const Engine::Transform& a, const Engine::Transform& b);
  static void DestroyChildren(Engine::Transform& t);
  // `other` takes no part; kept for the scripts that pass it.
  static void SetChildrenLayer(Engine::Transform& t, Engine::Transform* other, int layer);

  // Host-only generic forms.
  template <class T>
  static T* GetComponentInChildrenWithName(const Engine::Transform& t, const std::string& name) {
    // The false flag asks GetComponentsInChildren to leave out inactive objects, so a match on an
    // inactive object is not found.
    return FindNamed<T>(t, name, false);
  }
  template <class T>
  static T* GetComponentInChildrenWithNameIncludeAll(const Engine::Transform& t, const std::string& name) {
    // Same search with inactive objects included, for parts of a hierarchy that are currently
    // switched off.
    return FindNamed<T>(t, name, true);
  }
  // Looks at direct children only and takes at most one component from each, in child order.
  // Children without a T are left out, so positions in the result need not match child indices.
  template <class T>
  static std::vector<T*> GetComponentsInFirstHierarchyChildren(const Engine::Transform& t, bool includeInactive) {
    std::vector<T*> out;
    for (std::size_t i = 0; i < t.childCount(); ++i) {
      Engine::Transform* c = t.GetChild(i);
      // Uses the effective state and not the child's own flag: under an inactive parent the result
      // is empty unless includeInactive is set.
      if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
      if (T* comp = c->GetComponent<T>()) out.push_back(comp);
    }
    return out;
  }

 private:
  // Shared by both name searches. The name is that of the object carrying the component and must
  // match exactly; with several matches, the first in the order of GetComponentsInChildren wins,
  // and no match gives null.
  template <class T>
  static T* FindNamed(const Engine::Transform& t, const std::string& name, bool includeInactive) {
    for (T* c : t.gameObject()->GetComponentsInChildren<T>(includeInactive))
      if (c->gameObject()->name() == name) return c;
    return nullptr;
  }
};

}  // namespace Lumeko::Framework::ExtensionMethods
