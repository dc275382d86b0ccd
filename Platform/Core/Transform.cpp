// Transform maths and hierarchy edits.
#include "Platform/Core/Transform.h"

#include <algorithm>

#include "Platform/Core/World.h"
#include "Platform/Log/Debug.h"

namespace Engine {

namespace {

// Stores only local values and composes world values on demand by walking up parent_, so a moved
// parent shows at once in its descendants. World setters run the inverse walk and write the result
// back as local values. Hierarchy edits keep two sides in step: parent_ and the list that holds
// the object, which is the parent's children_ or, for a root, the scene's roots. Sibling order and
// name lookups read those same lists.
Vector3 SafeDivide(Vector3 a, Vector3 b) {
  // A zero divisor gives 0 instead of infinity or NaN: (4, 6, 8) by (0, 2, 2) is (0, 3, 4).
  auto d = [](float x, float y) { return y == 0 ? 0.0f : x / y; };
  return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}

// Most UI transforms neither turn nor scale, and for them the rotation and scale leave a point as it
// is (to the bit, for finite points), so the maths is skipped: a frame of the 1,000-cell scroll list
// takes some 16,000 points through its transforms.
bool MovesOnly(const Quaternion& r, const Vector3& s) {
  return r.x == 0 && r.y == 0 && r.z == 0 && r.w == 1 && s.x == 1 && s.y == 1 && s.z == 1;
}

}  // namespace

Vector3 Transform::TransformPoint(Vector3 local) const {
  // Scale, then turn, then move, before the parent does the same. With scale 2, no turn and
  // position x = 10, local x = 3 becomes 6, then 16.
  Vector3 p = localPosition_ + (MovesOnly(localRotation_, localScale_) ? local : localRotation_ * Vector3::Scale(localScale_, local));
  return parent_ ? parent_->TransformPoint(p) : p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  // Undoes the outermost parent first, the reverse of TransformPoint, then this transform's move,
  // turn and scale: 16 goes back to 6, then 3.
  Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  if (MovesOnly(localRotation_, localScale_)) return p - localPosition_;
  return SafeDivide(localRotation_.Inverse() * (p - localPosition_), localScale_);
}

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::SetPosition(Vector3 p) { localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p; }

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

// The inverse goes on the left because rotation() puts the parent's rotation on the left.
void Transform::SetRotation(Quaternion q) { localRotation_ = parent_ ? parent_->rotation().Inverse() * q : q; }

Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

Transform* Transform::GetChild(std::size_t index) const {
  return index < children_.size() ? children_[index] : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  GameObject* go = gameObject();
  if (!go || go->IsDestroyed() || parent == parent_) return;
  // IsChildOf is true for the transform itself, so this also refuses making it its own parent.
  if (parent && (parent->IsChildOf(this) || !parent->gameObject() || parent->gameObject()->IsDestroyed())) {
    Debug::LogError("Cannot set the parent of '" + name() + "' to '" + (parent ? parent->name() : "") +
                    "': it would create a cycle or the parent is destroyed.");
    return;
  }
  // Read before parent_ changes, since all three are computed through the old parent chain.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();

  World::SceneData* sd = World::SceneOf(*go);
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  } else if (sd) {
    sd->roots.erase(std::remove(sd->roots.begin(), sd->roots.end(), go), sd->roots.end());
  }
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(this);
    World::SceneData* target = World::SceneOf(*parent->gameObject());
    // Both links are already in place here; a move within one scene needs no scene change.
    if (target && target != sd) World::MoveSubtree(*go, *target);
  } else if (sd) {
    // A detached child becomes the last root of the scene it was already in.
    sd->roots.push_back(go);
  }
  if (worldPositionStays) {
    // These setters go through the new parent_, so they must follow the relinking. A child at
    // world x = 5 put under an unrotated parent at x = 3 with scale 2 gets local x = 1 and, from
    // world scale 1, local scale 0.5.
    SetPosition(worldPos);
    SetRotation(worldRot);
    localScale_ = parent ? SafeDivide(worldScale, parent->lossyScale()) : worldScale;
  }
  World::RefreshTree(*go);
}

int Transform::GetSiblingIndex() const {
  if (parent_) {
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
  }
  GameObject* go = gameObject();
  World::SceneData* sd = go ? World::SceneOf(*go) : nullptr;
  if (!sd) return 0;
  return static_cast<int>(std::find(sd->roots.begin(), sd->roots.end(), go) - sd->roots.begin());
}

namespace {

template <class T>
void MoveTo(std::vector<T*>& list, T* item, int index) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return;
  list.erase(it);
  // The range is taken after the removal, so the index is the final place: in [A, B, C], moving A
  // to 1 gives [B, A, C], and 2 or more gives [B, C, A].
  int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + clamped, item);
}

}  // namespace

void Transform::SetSiblingIndex(int index) {
  if (parent_) {
    MoveTo(parent_->children_, this, index);
    return;
  }
  GameObject* go = gameObject();
  if (World::SceneData* sd = go ? World::SceneOf(*go) : nullptr) MoveTo(sd->roots, go, index);
}

// Relies on the clamp in MoveTo to turn the huge index into the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "/a//b" reads as "a/b".
    if (part.empty()) continue;
    const Transform* next = nullptr;
    // The first child with the name is taken, with no way back: if two are called "a" and only the
    // second holds "b", "a/b" finds nothing.
    for (Transform* c : t->children_)
      if (c->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
  }
  // A path without any name in it never leaves this transform and counts as not found.
  return t == this ? nullptr : const_cast<Transform*>(t);
}

Transform* Transform::FindRecursive(std::string_view name) const {
  for (Transform* c : children_) {
    if (c->name() == name) return c;
    // A match deep under an earlier child wins over a later direct child.
    if (Transform* found = c->FindRecursive(name)) return found;
  }
  return nullptr;
}

std::unique_ptr<Transform> Transform::CopyLocal() const {
  // Makes a plain Transform whatever the real type is, so a subclass has to override this to keep
  // its kind and its own fields.
  auto copy = std::make_unique<Transform>();
  copy->localPosition_ = localPosition_;
  copy->localRotation_ = localRotation_;
  copy->localScale_ = localScale_;
  return copy;
}

}  // namespace Engine
