// Object table, lifecycle delivery, destruction and the frame walk lists.
#include "Platform/Core/World.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Core/FreeHold.h"
#include "Platform/Core/Time.h"
#include "Platform/Log/Debug.h"

namespace Engine {

World::State& World::S() {
  static State* state = new State();  // never destroyed: objects may outlive static destruction order
  return *state;
}

void World::LogCurrentException() { Debug::LogException(std::current_exception()); }

// Ids count up from 1 and are not handed out again, so a stored id can outlive its object and
// simply stop resolving.
InstanceId World::Register(Object& obj) {
  auto& s = S();
  InstanceId id = s.nextId++;
  s.objects.emplace(id, &obj);
  return id;
}

void World::Unregister(Object& obj) { S().objects.erase(obj.id_); }

// ---- Object ----

Object::Object() : id_(World::Register(*this)) {}
Object::Object(std::string name) : id_(World::Register(*this)), name_(std::move(name)) {}
// An object retired through DestroyNow has already left the table, so this erase matters for one
// deleted directly. The pointer check keeps it from removing an entry that belongs to another
// object.
Object::~Object() {
  auto& objects = World::S().objects;
  if (auto it = objects.find(id_); it != objects.end() && it->second == this) objects.erase(it);
}

// Returns null as soon as an object is destroyed, even while its memory still waits in the
// graveyard. Code here stores ids across callbacks and looks them up again for that reason.
Object* Object::FindObjectFromInstanceID(InstanceId id) {
  auto& objects = World::S().objects;
  auto it = objects.find(id);
  return it == objects.end() ? nullptr : it->second;
}

void Object::Destroy(Object* obj, float delaySeconds) {
  if (obj && !obj->destroyed_) World::QueueDestroy(*obj, delaySeconds);
}

// Callbacks run before this returns, but the memory is released only if no frame, callback,
// routine walk or FreeHold is in progress.
void Object::DestroyImmediate(Object* obj) {
  if (!obj || obj->destroyed_) return;
  World::DestroyNow(*obj);
  World::FreeGraveyardIfIdle();
}

// Accepts a GameObject or one of its components; other objects are ignored silently, and a
// GameObject with a parent is refused with a warning.
void Object::DontDestroyOnLoad(Object* obj) {
  if (!obj || obj->destroyed_) return;
  GameObject* go = dynamic_cast<GameObject*>(obj);
  if (!go)
    if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
  if (!go) return;
  if (go->transform()->parent()) {
    Debug::LogWarning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
    return;
  }
  World::MoveSubtree(*go, World::PersistentData());
  World::RefreshTree(*go);  // an object taken out of a scene being built wakes now
}

// ---- lifecycle ----

bool World::Live(const GameObject& go) {
  if (!go.activeInHierarchy()) return false;
  const SceneData* sd = SceneOf(go);
  return !(sd && sd->building);
}

// Brings one component's delivered callbacks in line with its current state: Awake at most once,
// then OnEnable or OnDisable if the wanted state differs from the delivered one. Calling it again
// without a change delivers nothing, so callers may refresh freely.
void World::RefreshComponent(Component& c) {
  GameObject* go = c.gameObject_;
  if (!go || c.destroyed_) return;
  if (!c.awoken_ && !c.destroying_ && Live(*go)) {
    // Set before the call so that a nested refresh from inside Awake cannot run it twice.
    c.awoken_ = true;
    Invoke([&] { c.Awake(); });
  }
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    // Computed after Awake, so a behaviour that disables or destroys itself there gets no
    // OnEnable.
    bool want = b->awoken_ && b->enabled_ && !b->destroying_ && !b->destroyed_ && Live(*go);
    auto* sb = dynamic_cast<ScriptBehaviour*>(b);
    if (want && !b->enableDelivered_) {
      b->enableDelivered_ = true;
      if (sb) {
        auto& s = S();
        // slot_ is the index in the walk list, which lets a later disable clear the entry without
        // searching.
        sb->slot_ = static_cast<std::ptrdiff_t>(s.walk.size());
        s.walk.push_back(sb);
        if (!sb->started_ && !sb->startQueued_) {
          // Queued by id and only once, however often the behaviour is toggled before its Start
          // runs.
          sb->startQueued_ = true;
          s.startQueue.push_back(sb->GetInstanceID());
        }
      }
      Invoke([&] { b->OnEnable(); });
    } else if (!want && b->enableDelivered_) {
      b->enableDelivered_ = false;
      if (sb && sb->slot_ >= 0) {
        // The entry is nulled rather than erased because a walk may be running over this list and
        // the other slots must keep their indices.
        S().walk[static_cast<std::size_t>(sb->slot_)] = nullptr;
        sb->slot_ = -1;
      }
      Invoke([&] { b->OnDisable(); });
    }
    // Merely disabling a behaviour leaves its routines running; they stop when it is being
    // destroyed or its GameObject is inactive in the hierarchy.
    if (sb && !sb->destroyed_ && (sb->destroying_ || !go->activeInHierarchy())) StopRoutinesOf(sb->GetInstanceID());
  }
}

// Refreshes a GameObject's components first, then its children recursively. Callbacks may add,
// move or destroy objects, so each level is walked from a snapshot of ids, and an entry is skipped
// if it no longer resolves or has changed owner or parent.
void World::RefreshTree(GameObject& go) {
  std::vector<InstanceId> ids;
  ids.reserve(go.components_.size());
  for (auto& c : go.components_) ids.push_back(c->GetInstanceID());
  for (InstanceId id : ids) {
    auto* c = dynamic_cast<Component*>(Object::FindObjectFromInstanceID(id));
    if (c && c->gameObject_ == &go) RefreshComponent(*c);
  }
  Transform* t = go.transform_;
  if (!t) return;
  ids.clear();
  for (Transform* child : t->children_) ids.push_back(child->gameObject()->GetInstanceID());
  for (InstanceId id : ids) {
    auto* child = dynamic_cast<GameObject*>(Object::FindObjectFromInstanceID(id));
    if (child && child->transform_->parent_ == t) RefreshTree(*child);
  }
}

namespace {

// Lists parents before their children. The raw pointers hold only until the hierarchy next
// changes.
void CollectSubtree(GameObject& go, std::vector<GameObject*>& out) {
  out.push_back(&go);
  Transform* t = go.transform();
  for (std::size_t i = 0; i < t->childCount(); ++i) CollectSubtree(*t->GetChild(i)->gameObject(), out);
}

}  // namespace

// Destroys in stages: disable, OnDestroy, detach, then mark and unregister, with ownership passed
// to the graveyard instead of freeing. Callers up the stack can thus still hold pointers to what
// was destroyed. The destroying_ flag makes a nested call on the same object return at once.
void World::DestroyNow(Object& obj) {
  auto& s = S();
  if (obj.destroyed_) return;
  if (auto* go = dynamic_cast<GameObject*>(&obj)) {
    if (go->destroying_) return;
    go->destroying_ = true;
    RefreshTree(*go);  // OnDisable through the subtree, routines stopped
    std::vector<InstanceId> ids;
    std::vector<GameObject*> tree;
    CollectSubtree(*go, tree);
    for (GameObject* g : tree)
      for (auto& c : g->components_) ids.push_back(c->GetInstanceID());
    for (InstanceId id : ids) {
      auto* c = dynamic_cast<Component*>(Object::FindObjectFromInstanceID(id));
      // A component that never received Awake gets no OnDestroy either.
      if (c && c->awoken_ && !c->destroying_) {
        c->destroying_ = true;
        Invoke([&] { c->OnDestroy(); });
      }
    }
    // Detach from the hierarchy, then retire the subtree as it stands now.
    Transform* t = go->transform_;
    SceneData* sd = SceneOf(*go);
    // A child is unlinked from its parent, a root from its scene's root list; an object is in one
    // or the other.
    if (t->parent_) {
      auto& sib = t->parent_->children_;
      sib.erase(std::remove(sib.begin(), sib.end(), t), sib.end());
      t->parent_ = nullptr;
    } else if (sd) {
      sd->roots.erase(std::remove(sd->roots.begin(), sd->roots.end(), go), sd->roots.end());
    }
    // OnDestroy handlers may have added, moved or removed children, so the earlier list cannot be
    // reused here.
    tree.clear();
    CollectSubtree(*go, tree);
    for (GameObject* g : tree) {
      for (auto& c : g->components_) {
        if (auto* sb = dynamic_cast<ScriptBehaviour*>(c.get())) {
          StopRoutinesOf(sb->GetInstanceID());
          // The walk list holds raw pointers, so the entry must be cleared before the graveyard
          // can free the component.
          if (sb->slot_ >= 0) s.walk[static_cast<std::size_t>(sb->slot_)] = nullptr;
          sb->slot_ = -1;
        }
        c->destroyed_ = true;
        Unregister(*c);
      }
      g->destroyed_ = true;
      Unregister(*g);
      SceneData* gs = SceneOf(*g);
      if (gs) {
        auto it = gs->owned.find(g->GetInstanceID());
        if (it != gs->owned.end()) {
          // The scene's owning pointer moves to the graveyard, which keeps the GameObject and the
          // components it owns in memory until the next release.
          s.graveyard.push_back(std::move(it->second));
          gs->owned.erase(it);
        }
      }
      g->scene_ = nullptr;
    }
    return;
  }
  auto* c = dynamic_cast<Component*>(&obj);
  if (!c) {
    obj.destroyed_ = true;
    Unregister(obj);
    return;
  }
  // A GameObject relies on its transform for hierarchy links, so the transform goes only together
  // with its GameObject.
  if (dynamic_cast<Transform*>(c) && c->gameObject_) {
    Debug::LogError("Destroying the transform component of '" + c->name() +
                    "' is not permitted; destroy the GameObject instead.");
    return;
  }
  if (c->destroying_) return;
  // Set before the refresh because it turns the wanted state to disabled, which is what delivers
  // OnDisable.
  c->destroying_ = true;
  RefreshComponent(*c);  // OnDisable, routines stopped
  if (auto* sb = dynamic_cast<ScriptBehaviour*>(c)) StopRoutinesOf(sb->GetInstanceID());
  if (c->awoken_) Invoke([&] { c->OnDestroy(); });
  if (auto* sb = dynamic_cast<ScriptBehaviour*>(c); sb && sb->slot_ >= 0) {
    s.walk[static_cast<std::size_t>(sb->slot_)] = nullptr;
    sb->slot_ = -1;
  }
  c->destroyed_ = true;
  Unregister(*c);
  if (GameObject* go = c->gameObject_) {
    auto& list = go->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    if (it != list.end()) {
      // Ownership moves out before the list entry is erased; erasing first would delete the
      // component while callers may still be using it.
      s.graveyard.push_back(std::move(*it));
      list.erase(it);
    }
  }
}

void World::QueueDestroy(Object& obj, float delay) {
  // A negative delay counts as zero. At time 10 a delay of 2.5 is due at 12.5. Storing the id
  // makes duplicate requests harmless, since the second lookup finds nothing.
  S().pendingDestroy.push_back({obj.GetInstanceID(), Time::time() + std::max(0.0f, delay)});
}

// Repeats until nothing is due, so a zero-delay destroy requested inside OnDestroy is carried out
// in the same call.
void World::ProcessPendingDestroys() {
  auto& s = S();
  for (;;) {
    // Due ids are collected first because DestroyNow runs callbacks that may append to
    // pendingDestroy and invalidate the iterator.
    std::vector<InstanceId> due;
    double now = Time::time();
    auto& p = s.pendingDestroy;
    for (auto it = p.begin(); it != p.end();) {
      if (it->due <= now) {
        due.push_back(it->id);
        it = p.erase(it);
      } else {
        ++it;
      }
    }
    if (due.empty()) return;
    for (InstanceId id : due)
      if (Object* o = Object::FindObjectFromInstanceID(id)) DestroyNow(*o);
  }
}

void World::FreeGraveyard() {
  auto& s = S();
  // Destructors may retire further objects, so each batch is moved out before it is freed and the
  // loop runs until no new ones appear.
  while (!s.graveyard.empty()) {
    auto batch = std::move(s.graveyard);
    s.graveyard.clear();
    batch.clear();
  }
}

void World::FreeGraveyardIfIdle() {
  auto& s = S();
  if (!s.inFrame && s.callbackDepth == 0 && s.routineWalkDepth == 0 && s.freeHolds == 0) FreeGraveyard();
}

FreeHold::FreeHold() { ++World::S().freeHolds; }
FreeHold::~FreeHold() {
  // The count must drop before the idle check, otherwise the last hold would block its own
  // release. With nested holds only the outermost one can free.
  --World::S().freeHolds;
  World::FreeGraveyardIfIdle();
}
bool FreeHold::Active() { return World::S().freeHolds > 0; }

// ---- frame walk ----

void World::RunStarts() {
  auto& s = S();
  // Indexed with the size read anew each turn, because Start may enable other behaviours and grow
  // the queue; those start in this same run.
  for (std::size_t i = 0; i < s.startQueue.size(); ++i) {
    auto* sb = dynamic_cast<ScriptBehaviour*>(Object::FindObjectFromInstanceID(s.startQueue[i]));
    if (!sb) continue;
    sb->startQueued_ = false;
    // A behaviour disabled before its turn is dropped here. As startQueued_ is already cleared,
    // enabling it again puts it back in the queue.
    if (sb->started_ || !sb->enableDelivered_) continue;
    sb->started_ = true;
    Invoke([&] { sb->Start(); });
  }
  s.startQueue.clear();
}

void World::RunPass(Pass pass) {
  auto& s = S();
  // A positive walkDepth holds off compaction, so indices stay valid through nested walks.
  ++s.walkDepth;
  // The size is fixed up front: behaviours enabled during the pass are appended beyond n and wait
  // for the next pass.
  std::size_t n = s.walk.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Read afresh on each turn, since a callback may have nulled this entry or made the vector
    // reallocate.
    ScriptBehaviour* sb = s.walk[i];
    if (!sb || !sb->started_) continue;
    switch (pass) {
      case Pass::Fixed: Invoke([&] { sb->FixedUpdate(); }); break;
      case Pass::Update: Invoke([&] { sb->Update(); }); break;
      case Pass::Late: Invoke([&] { sb->LateUpdate(); }); break;
    }
  }
  --s.walkDepth;
  CompactWalk();
}

// Unlike RunPass this also reaches enabled behaviours whose Start has not run yet.
void World::ForEachActiveBehaviour(const std::function<void(ScriptBehaviour&)>& fn) {
  auto& s = S();
  ++s.walkDepth;
  std::size_t n = s.walk.size();
  for (std::size_t i = 0; i < n; ++i)
    if (ScriptBehaviour* sb = s.walk[i]) Invoke([&] { fn(*sb); });
  --s.walkDepth;
  CompactWalk();
}

// Closes the gaps in place, keeping order and rewriting slot_. For example [A, null, B] becomes
// [A, B] and B's slot goes from 2 to 1. Since out never passes i, no unread entry is overwritten.
void World::CompactWalk() {
  auto& s = S();
  if (s.walkDepth > 0) return;
  std::size_t out = 0;
  for (std::size_t i = 0; i < s.walk.size(); ++i) {
    if (ScriptBehaviour* sb = s.walk[i]) {
      sb->slot_ = static_cast<std::ptrdiff_t>(out);
      s.walk[out++] = sb;
    }
  }
  s.walk.resize(out);
}

// ---- Component, Behaviour, ScriptBehaviour ----

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

// An attached component shares its GameObject's name, so SetName on it renames the GameObject.
const std::string& Component::name() const { return gameObject_ ? gameObject_->name() : Object::name(); }
void Component::SetName(std::string name) {
  if (gameObject_) gameObject_->SetName(std::move(name));
  else Object::SetName(std::move(name));
}
const std::string& Component::tag() const {
  static const std::string untagged = "Untagged";
  return gameObject_ ? gameObject_->tag() : untagged;
}
bool Component::CompareTag(std::string_view tag) const { return this->tag() == tag; }

void Behaviour::SetEnabled(bool value) {
  // Setting the same value again returns early and triggers no callbacks.
  if (enabled_ == value) return;
  enabled_ = value;
  World::RefreshComponent(*this);
}

ScriptBehaviour::~ScriptBehaviour() { World::StopRoutinesOf(GetInstanceID()); }

RoutineHandle ScriptBehaviour::StartCoroutine(Routine routine) {
  return World::StartRoutine(*this, std::move(routine), nullptr);
}
RoutineHandle ScriptBehaviour::StartCoroutine(Routine routine, std::function<void(bool)> onFinished) {
  // An empty function must not be wrapped: the lambda would look callable and throw when the
  // routine ended.
  if (!onFinished) return World::StartRoutine(*this, std::move(routine), nullptr);
  return World::StartRoutine(*this, std::move(routine),
                             [done = std::move(onFinished)](bool completed, std::exception_ptr) { done(completed); });
}
RoutineHandle ScriptBehaviour::StartCoroutine(Routine routine,
                                              std::function<void(bool, std::exception_ptr)> onFinished) {
  return World::StartRoutine(*this, std::move(routine), std::move(onFinished));
}
void ScriptBehaviour::StopCoroutine(RoutineHandle handle) { World::StopRoutine(handle.id); }
RoutineHandle ScriptBehaviour::StartCoroutine(const std::string& name, Routine routine) {
  // The entry goes when the routine ends, however it ends (a routine that ends at once leaves none).
  auto ended = std::make_shared<bool>(false);
  // The callback is built before the handle exists, so the id is shared and filled in afterwards.
  // If the routine ends during the start call, the id is still 0 and ended keeps the entry from
  // being added.
  auto id = std::make_shared<std::uint64_t>(0);
  RoutineHandle h = StartCoroutine(std::move(routine), [this, name, ended, id](bool) {
    *ended = true;
    auto [lo, hi] = named_.equal_range(name);
    for (auto it = lo; it != hi; ++it)
      if (it->second.id == *id) {
        named_.erase(it);
        break;
      }
  });
  *id = h.id;
  if (h && !*ended) named_.emplace(name, h);
  return h;
}
void ScriptBehaviour::StopCoroutine(const std::string& name) {
  // Handles are copied out first because a routine's end callback erases from named_, which would
  // invalidate the iterators.
  std::vector<RoutineHandle> running;
  auto [lo, hi] = named_.equal_range(name);
  for (auto it = lo; it != hi; ++it) running.push_back(it->second);
  for (RoutineHandle h : running) World::StopRoutine(h.id);
  named_.erase(name);
}
void ScriptBehaviour::StopAllCoroutines() { World::StopRoutinesOf(GetInstanceID()); }
std::size_t ScriptBehaviour::RunningCoroutineCount() const { return World::RoutineCountOf(GetInstanceID()); }

void AsyncOperation::AddCompleted(std::function<void(AsyncOperation&)> handler) {
  if (!handler) return;
  // A handler added after completion runs at once, so callers need not check whether the operation
  // has finished.
  if (done_) {
    World::Invoke([&] { handler(*this); });
    return;
  }
  completed_.push_back(std::move(handler));
}

void AsyncOperation::Complete() {
  if (done_) return;
  // Set before the handlers run, so one that adds another handler gets it called immediately, and
  // a nested Complete does nothing.
  done_ = true;
  auto handlers = std::move(completed_);
  completed_.clear();
  for (auto& h : handlers) World::Invoke([&] { h(*this); });
}

}  // namespace Engine
