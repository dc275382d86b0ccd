// The layout queue, the rebuild of one root and the frame step.
//
// The step compares each controller's inputs with a digest taken after its last rebuild, so scripts
// that change a child, a text or a size need not mark anything. A root rebuilt in a frame is not rebuilt
// again in it: a layout that a rebuild further up changed is caught by a further pass of the same step,
// one that keeps changing itself settles one pass a frame instead of hanging the frame.
#include "Platform/UI/Layout/LayoutRebuilder.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/Object.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/UI/Layout/ContentSizeFitter.h"
#include "Platform/UI/Layout/ILayoutElement.h"
#include "Platform/UI/Layout/LayoutControllers.h"
#include "Platform/UI/Layout/LayoutGroup.h"
#include "Platform/UI/Layout/LayoutUtility.h"
#include "Platform/UI/RectTransform.h"

namespace Engine::UI {

namespace {

struct State {
  std::vector<Handle<RectTransform>> queue;
  std::unordered_map<InstanceId, std::size_t> digests;  // by controller
  std::size_t rebuilds = 0;
};
State& S() {
  static State s;
  return s;
}

bool Live(Component* c) {
  auto* b = dynamic_cast<Behaviour*>(c);
  return !b || b->isActiveAndEnabled();
}

template <class I>
std::vector<I*> Live(const RectTransform& rect) {
  std::vector<I*> out;
  for (Component* c : rect.gameObject()->GetAllComponents())
    if (auto* i = dynamic_cast<I*>(c); i && Live(c)) out.push_back(i);
  return out;
}

bool HasGroup(const RectTransform& rect) { return !Live<ILayoutGroup>(rect).empty(); }

std::vector<RectTransform*> ActiveChildren(const RectTransform& rect) {
  std::vector<RectTransform*> out;
  for (std::size_t i = 0; i < rect.childCount(); ++i)
    if (auto* c = dynamic_cast<RectTransform*>(rect.GetChild(i)); c && c->gameObject()->activeInHierarchy()) out.push_back(c);
  return out;
}

// Sizes: a group's children before the group.
void Calculate(RectTransform& rect, bool horizontal) {
  if (!rect.gameObject()->activeInHierarchy()) return;
  auto elements = Live<ILayoutElement>(rect);
  if (HasGroup(rect))
    for (RectTransform* child : ActiveChildren(rect)) Calculate(*child, horizontal);
  for (ILayoutElement* e : elements) {
    if (horizontal) e->CalculateLayoutInputHorizontal();
    else e->CalculateLayoutInputVertical();
  }
}

// Rectangles: a controller before its children, self controllers before groups.
void Control(RectTransform& rect, bool horizontal) {
  if (!rect.gameObject()->activeInHierarchy()) return;
  auto controllers = Live<ILayoutController>(rect);
  if (controllers.empty()) return;
  std::stable_partition(controllers.begin(), controllers.end(),
                        [](ILayoutController* c) { return dynamic_cast<ILayoutSelfController*>(c) != nullptr; });
  for (ILayoutController* c : controllers) {
    if (horizontal) c->SetLayoutHorizontal();
    else c->SetLayoutVertical();
  }
  for (RectTransform* child : ActiveChildren(rect)) Control(*child, horizontal);
}

void Rebuild(RectTransform& root) {
  ++S().rebuilds;
  Calculate(root, true);
  Control(root, true);
  Calculate(root, false);
  Control(root, false);
}

int Depth(const Transform* t) {
  int d = 0;
  for (; t; t = t->parent()) ++d;
  return d;
}

// What a controller's layout is computed from: its rectangle's size, its children and what they report.
std::size_t Digest(const RectTransform& rect) {
  std::size_t h = 0;
  auto mix = [&](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  auto mixRect = [&](const RectTransform& r) {
    Rect box = r.rect();
    mix(std::hash<float>{}(box.width));
    mix(std::hash<float>{}(box.height));
    mix(LayoutUtility::InputKey(r));
  };
  mixRect(rect);
  for (std::size_t i = 0; i < rect.childCount(); ++i) {
    Transform* t = rect.GetChild(i);
    mix(std::hash<InstanceId>{}(t->gameObject()->GetInstanceID()));
    mix(t->gameObject()->activeSelf() ? 1 : 2);
    if (auto* c = dynamic_cast<RectTransform*>(t)) mixRect(*c);
  }
  return h;
}

// The groups, then the fitters.
std::vector<Component*> Controllers() {
  std::vector<Component*> out;
  for (LayoutGroup* g : LayoutControllers::Groups())
    if (g->isActiveAndEnabled()) out.push_back(g);
  for (ContentSizeFitter* f : LayoutControllers::Fitters())
    if (f->isActiveAndEnabled()) out.push_back(f);
  return out;
}

}  // namespace

// Never freed: components destroyed at exit still take themselves off.
std::vector<LayoutGroup*>& LayoutControllers::Groups() {
  static auto* groups = new std::vector<LayoutGroup*>;
  return *groups;
}
std::vector<ContentSizeFitter*>& LayoutControllers::Fitters() {
  static auto* fitters = new std::vector<ContentSizeFitter*>;
  return *fitters;
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
  if (!rect || rect->IsDestroyed()) return;
  RectTransform* root = rect;
  for (auto* p = dynamic_cast<RectTransform*>(rect->parent()); p && HasGroup(*p); p = dynamic_cast<RectTransform*>(p->parent()))
    root = p;
  if (Live<ILayoutController>(*root).empty()) return;
  auto& q = S().queue;
  Handle<RectTransform> h(root);
  if (std::find(q.begin(), q.end(), h) == q.end()) q.push_back(h);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
  if (!rect || rect->IsDestroyed()) return;
  Rebuild(*rect);
}

void LayoutRebuilder::InstallStep() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  PlayerLoop::SetStep(PlayerLoop::Step::Layout, &LayoutRebuilder::RebuildQueued);
}

void LayoutRebuilder::RebuildQueued() {
  auto& s = S();
  std::unordered_set<InstanceId> rebuilt;
  std::unordered_map<InstanceId, std::size_t> digests;
  auto controllers = Controllers();
  for (Component* c : controllers) {
    auto* rt = dynamic_cast<RectTransform*>(c->transform());
    if (!rt) continue;
    auto it = s.digests.find(c->GetInstanceID());
    if (it == s.digests.end() || it->second != Digest(*rt)) MarkLayoutForRebuild(rt);
  }
  // Each pass rebuilds the roots queued and finds the layouts those rebuilds changed; bounded by the
  // number of controllers, since a root is rebuilt once.
  for (std::size_t pass = 0; !s.queue.empty() && pass <= controllers.size(); ++pass) {
    std::vector<RectTransform*> roots;
    for (const auto& h : s.queue)
      if (RectTransform* r = h.Get(); r && !rebuilt.contains(r->GetInstanceID())) roots.push_back(r);
    s.queue.clear();
    std::stable_sort(roots.begin(), roots.end(), [](RectTransform* a, RectTransform* b) { return Depth(a) < Depth(b); });
    for (RectTransform* r : roots) {
      if (r->IsDestroyed() || rebuilt.contains(r->GetInstanceID())) continue;
      rebuilt.insert(r->GetInstanceID());
      Rebuild(*r);
    }
    for (Component* c : controllers) {
      auto* rt = dynamic_cast<RectTransform*>(c->transform());
      if (!rt || c->IsDestroyed()) continue;
      std::size_t d = Digest(*rt);
      bool covered = std::any_of(roots.begin(), roots.end(), [&](RectTransform* r) { return rt->IsChildOf(r); });
      auto old = s.digests.find(c->GetInstanceID());
      if (covered || (old != s.digests.end() && old->second == d)) digests[c->GetInstanceID()] = d;
      else if (!digests.contains(c->GetInstanceID())) MarkLayoutForRebuild(rt);
    }
  }
  s.queue.clear();
  // Controllers whose change waits for the next frame keep their old digest.
  for (Component* c : controllers)
    if (!digests.contains(c->GetInstanceID()))
      if (auto it = s.digests.find(c->GetInstanceID()); it != s.digests.end()) digests[c->GetInstanceID()] = it->second;
  s.digests = std::move(digests);
}

std::size_t LayoutRebuilder::rebuildCount() { return S().rebuilds; }

}  // namespace Engine::UI
