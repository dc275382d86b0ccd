/*
 * Changes single components of a transform's position, angles or scale, and walks its children to
 * count, compare, switch, relayer or destroy them. Setters read the current vector, replace what
 * was asked and write the whole vector back. The hierarchy functions differ in reach: some visit
 * direct children only, others recurse or climb to the root.
 */
#include "GameEngine/Framework/Scripts/ExtensionMethods/TransformExtension.h"

#include <functional>

namespace Lumeko::Framework::ExtensionMethods {

using Engine::Transform;
using Engine::Vector3;

void TransformExtension::SetX(Transform& t, float v) { auto p = t.position(); p.x = v; t.SetPosition(p); }
void TransformExtension::SetY(Transform& t, float v) { auto p = t.position(); p.y = v; t.SetPosition(p); }
void TransformExtension::SetZ(Transform& t, float v) { auto p = t.position(); p.z = v; t.SetPosition(p); }
// Takes a Vector3 but ignores its z; the transform's world z is read back and kept. SetXZ treats y
// the same way.
void TransformExtension::SetXY(Transform& t, Vector3 v) { t.SetPosition({v.x, v.y, t.position().z}); }
void TransformExtension::SetXZ(Transform& t, Vector3 v) { t.SetPosition({v.x, t.position().y, v.z}); }
void TransformExtension::SetLocalX(Transform& t, float v) { auto p = t.localPosition(); p.x = v; t.SetLocalPosition(p); }
void TransformExtension::SetLocalY(Transform& t, float v) { auto p = t.localPosition(); p.y = v; t.SetLocalPosition(p); }
void TransformExtension::SetLocalZ(Transform& t, float v) { auto p = t.localPosition(); p.z = v; t.SetLocalPosition(p); }
void TransformExtension::SetLocalAngleX(Transform& t, float v) { auto e = t.localEulerAngles(); e.x = v; t.SetLocalEulerAngles(e); }
void TransformExtension::SetLocalAngleY(Transform& t, float v) { auto e = t.localEulerAngles(); e.y = v; t.SetLocalEulerAngles(e); }
void TransformExtension::SetLocalAngleZ(Transform& t, float v) { auto e = t.localEulerAngles(); e.z = v; t.SetLocalEulerAngles(e); }
void TransformExtension::SetLocalScaleX(Transform& t, float v) { auto s = t.localScale(); s.x = v; t.SetLocalScale(s); }
void TransformExtension::SetLocalScaleY(Transform& t, float v) { auto s = t.localScale(); s.y = v; t.SetLocalScale(s); }
void TransformExtension::SetLocalScaleZ(Transform& t, float v) { auto s = t.localScale(); s.z = v; t.SetLocalScale(s); }

int TransformExtension::GetActiveChildCount(const Transform& t) {
  int n = 0;
  // Tests the child's own flag, so an active child still counts when the parent is inactive.
  for (std::size_t i = 0; i < t.childCount(); ++i) n += t.GetChild(i)->gameObject()->activeSelf() ? 1 : 0;
  return n;
}

std::string TransformExtension::GetPath(const Transform& t) {
  std::string path = t.name();
  // Climbs from the transform to the root and puts each name in front, giving for example
  // "Root/Panel/Button" with no leading slash.
  for (Transform* p = t.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

// A transform without a parent gives -1, which keeps it distinct from a first child at index 0.
int TransformExtension::IndexInParent(const Transform& t) { return t.parent() ? t.GetSiblingIndex() : -1; }

void TransformExtension::SetActiveInChildren(Transform& t, bool active) {
  for (std::size_t i = 0; i < t.childCount(); ++i) t.GetChild(i)->gameObject()->SetActive(active);
}

// Compares names and child counts by position, so the same children in another order are unequal.
// The names of the two starting transforms are not compared: two childless transforms are equal
// whatever they are called.
bool TransformExtension::EqualsInHierarchy(const Transform& a, const Transform& b) {
  if (a.childCount() != b.childCount()) return false;
  for (std::size_t i = 0; i < a.childCount(); ++i) {
    Transform* ca = a.GetChild(i);
    Transform* cb = b.GetChild(i);
    if (ca->name() != cb->name() || !EqualsInHierarchy(*ca, *cb)) return false;
  }
  return true;
}

void TransformExtension::DestroyChildren(Transform& t) {
  // The rising index relies on Destroy leaving the child list as it is during the loop.
  for (std::size_t i = 0; i < t.childCount(); ++i) Engine::Object::Destroy(t.GetChild(i)->gameObject());
}

void TransformExtension::SetChildrenLayer(Transform& t, Transform*, int layer) {
  // A std::function is used because the lambda has to call itself by name. It sets the layer on
  // every descendant, but the starting transform keeps its own.
  std::function<void(Transform&)> down = [&](Transform& node) {
    for (std::size_t i = 0; i < node.childCount(); ++i) {
      Transform* c = node.GetChild(i);
      c->gameObject()->SetLayer(layer);
      down(*c);
    }
  };
  down(t);
}

}  // namespace Lumeko::Framework::ExtensionMethods
