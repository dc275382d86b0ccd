// Named per-clip events with plain or argument-carrying callbacks.
#include "GameEngine/Modules/Internal/Animators/AnimEventListener.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "GameEngine/Modules/Internal/Animators/AnimatorExtension.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Reflect.h"
#include "Platform/Text/Format.h"

namespace Lumeko::Modules::Animators {

namespace R = Engine::Reflection;

namespace {
// Attaches callbacks to moments in an animator's clips. Adding builds a text key from clip, time
// and argument: a known key gains another callback, while a new one stores an entry in eventsMap
// and puts one event on the clip with the key as its text. When that event fires, OnAnimEvent uses
// the key to find the entry and invoke it. An event whose key is not in the map is ignored.
std::uint64_t NextMarker() {
  static std::uint64_t next = 0x4d41524b00000000ull;  // apart from instance ids and small hashes
  return ++next;
}

// The argument's part of a key (see the header).
std::uint64_t ArgHash(const R::Value& arg, std::uint64_t empty) {
  if (arg.IsNull()) return empty;
  R::Type t = arg.GetType();
  if (t.GetBuiltin() == R::Builtin::String) return std::hash<std::string>()(arg.As<std::string>());
  if (t.GetBuiltin() == R::Builtin::Bool) return arg.As<bool>() ? 1 : 0;
  // Numbers are widened to double before hashing, so an int 1 and a float 1 give the same key
  // part.
  if (arg.IsNumeric()) return std::hash<double>()(arg.ToDouble());
  // Engine objects by their instance id: the bound type knows how to read it from the object.
  if (std::uint64_t id = Engine::Lua::BoundInstanceId(t.CppType(), arg.Data())) return id;
  return reinterpret_cast<std::uintptr_t>(arg.Data());
}
}  // namespace

void AnimEventListener::AnimEvent::RemoveListener(const VoidDelegate& d) {
  for (auto it = m_voidEvent.rbegin(); it != m_voidEvent.rend(); ++it)
    if (*it == d) {
      // A reverse iterator's base() lies one past its element, so the next one's base() is the
      // match itself. With three callbacks and a match at index 1, it.base() is index 2 and
      // std::next(it).base() is index 1. The erase invalidates the iterators, hence the immediate
      // return.
      m_voidEvent.erase(std::next(it).base());
      return;
    }
}

void AnimEventListener::AnimEvent::RemoveListener(const ObjectDelegate& d) {
  for (auto it = m_objectEvent.rbegin(); it != m_objectEvent.rend(); ++it)
    if (*it == d) {
      m_objectEvent.erase(std::next(it).base());
      return;
    }
}

void AnimEventListener::AnimEvent::Invoke() {
  if (!m_objectEvent.empty()) {
    // Loops over a copy, because a callback may add or remove listeners here and so invalidate
    // iterators of the member vector. Such changes count from the next Invoke.
    auto callbacks = m_objectEvent;
    for (auto& c : callbacks)
      if (c) c(arg0);
  } else {
    auto callbacks = m_voidEvent;
    for (auto& c : callbacks)
      if (c) c();
  }
}

// Each listener draws its own marker, so when two listeners share a clip, neither finds an entry
// for the other's events without an argument.
AnimEventListener::AnimEventListener() : EMPTY_ARG(NextMarker()) { R::TypeOf<AnimEventListener>(); }

void AnimEventListener::Awake() { animator = GetComponent<Engine::Animator>(); }

void AnimEventListener::OnDestroy() {
  for (const auto& [key, entry] : eventsMap) entry->RemoveAllListeners();
}

AnimEventListener* AnimEventListener::Get(Engine::GameObject* go) {
  if (!go) return nullptr;
  if (auto* l = go->GetComponent<AnimEventListener>()) return l;
  return &go->AddComponent<AnimEventListener>();
}

std::string AnimEventListener::TimeText(float time) {
  char buf[32];
  // Trailing zeros are dropped, so 1.0 gives "1"; 0.00001 gives "1e-05", which the replacement
  // below turns into "1E-05". MakeKey and RemoveEvent both depend on this text being the same for
  // the same time.
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(time));
  std::string s = buf;
  std::replace(s.begin(), s.end(), 'e', 'E');
  return s;
}

std::string AnimEventListener::MakeKey(const std::string& animName, float time, const R::Value& arg) {
  // Clip "walk" at 0.5 with a true argument gives "walk_0.5_1". The buffer is a reused member, and
  // the caller gets a copy.
  strBuilder.clear();
  strBuilder += animName;
  strBuilder += '_';
  strBuilder += TimeText(time);
  strBuilder += '_';
  strBuilder += std::to_string(ArgHash(arg, EMPTY_ARG));
  return strBuilder;
}

bool AnimEventListener::Register(const std::shared_ptr<AnimEvent>& entry, float time) {
  Engine::Animator* a = animator.Get();
  // The cached handle can be empty, for instance before Awake has run, so the component is looked
  // up again.
  if (!a) a = GetComponent<Engine::Animator>();
  std::shared_ptr<Engine::AnimationClip> clip;
  if (a)
    if (auto clips = AnimatorExtension::GetClips(*a))
      for (const auto& c : *clips)
        if (c && c->name() == entry->animName) {
          clip = c;
          break;
        }
  if (!clip) {
    Engine::Debug::LogWarning(Engine::Text::Format("not found animation clip #{0}# on GameObject #{1}#", entry->animName, name()));
    return false;
  }
  // Reached only once the clip is found, so a failed registration leaves no entry behind and a
  // later call with the same key tries again.
  eventsMap.set(entry->animEventname, entry);
  Engine::AnimationEvent e;
  e.time = time;
  // Must stay equal to the method name given to reflection at the end of the file.
  e.functionName = "OnAnimEvent";
  e.stringParameter = entry->animEventname;
  clip->AddEvent(e);
  return true;
}

bool AnimEventListener::AddEvent1(const std::string& animName, float time, VoidDelegate callback) {
  std::string key = MakeKey(animName, time, R::Value());
  // The clip already has an event for this key; a second one would invoke the whole entry twice.
  if (auto* entry = eventsMap.find(key)) {
    (*entry)->AddListener(std::move(callback));
    return true;
  }
  auto entry = std::make_shared<AnimEvent>();
  entry->animName = animName;
  entry->animEventname = key;
  entry->AddListener(std::move(callback));
  return Register(entry, time);
}

bool AnimEventListener::AddEvent2(const std::string& animName, float time, ObjectDelegate callback, R::Value arg0) {
  std::string key = MakeKey(animName, time, arg0);
  // A known entry keeps the arg0 it was created with: after an int 1, a callback added with a
  // float 1 receives the int.
  if (auto* entry = eventsMap.find(key)) {
    (*entry)->AddListener(std::move(callback));
    return true;
  }
  auto entry = std::make_shared<AnimEvent>();
  entry->arg0 = std::move(arg0);
  entry->animName = animName;
  entry->animEventname = key;
  entry->AddListener(std::move(callback));
  return Register(entry, time);
}

void AnimEventListener::RemoveEvent(const std::string& animName) {
  std::vector<std::string> gone;
  for (const auto& [key, entry] : eventsMap)
    if (entry->animName == animName) {
      entry->RemoveAllListeners();
      gone.push_back(key);
    }
  // Erased after the loop, so the map does not change while it is being iterated.
  for (const auto& key : gone) eventsMap.erase(key);
}

void AnimEventListener::RemoveEvent(const std::string& animName, float time) {
  // The separator after the time keeps 1 apart from 1.5 and 10.
  const std::string prefix = animName + "_" + TimeText(time) + "_";
  std::vector<std::string> gone;
  // The name is compared as well as the prefix because clip names may contain underscores: "run"
  // at 1 has the prefix "run_1_", which also starts the key of clip "run_1" at 5.
  for (const auto& [key, entry] : eventsMap)
    if (entry->animName == animName && key.compare(0, prefix.size(), prefix) == 0) {
      entry->RemoveAllListeners();
      gone.push_back(key);
    }
  for (const auto& key : gone) eventsMap.erase(key);
}

void AnimEventListener::OnAnimEvent(const Engine::AnimationEvent& animEvent) {
  auto* entry = eventsMap.find(animEvent.stringParameter);
  if (!entry) return;
  auto held = *entry;  // a callback may remove it
  held->Invoke();
}

void AnimEventListener::Print() const {
  for (const auto& [key, entry] : eventsMap) Engine::Debug::Log(Engine::Text::Format("eventName:{0}", key));
}

LUMEKO_REFLECT(AnimEventListener) {
  using L = AnimEventListener;
  r.Name("Lumeko.Modules.Animators.AnimEventListener").Base<Engine::ScriptBehaviour>();
  r.StaticMethod("Get", &L::Get).Names("go");
  r.Method("AddEvent1", [](L& l, const std::string& animName, float time, std::function<void()> cb) {
     // An empty function becomes an empty delegate, not a delegate wrapping an empty function, so
     // that Invoke's test skips it.
     return l.AddEvent1(animName, time, cb ? L::VoidDelegate(std::move(cb)) : L::VoidDelegate());
   }).Names("animName", "time", "callback");
  r.Method("AddEvent2", [](L& l, const std::string& animName, float time, std::function<void(R::Value)> cb, R::Value arg0) {
     return l.AddEvent2(animName, time, cb ? L::ObjectDelegate(std::move(cb)) : L::ObjectDelegate(), std::move(arg0));
   }).Names("animName", "time", "callback", "arg0");
  // The casts choose between the two overloads, whose address alone would be ambiguous.
  r.Method("RemoveEvent", static_cast<void (L::*)(const std::string&)>(&L::RemoveEvent)).Names("animName");
  r.Method("RemoveEvent", static_cast<void (L::*)(const std::string&, float)>(&L::RemoveEvent)).Names("animName", "time");
  r.Method("OnAnimEvent", &L::OnAnimEvent).Names("animEvent");
  r.Method("Print", &L::Print);
}

}  // namespace Lumeko::Modules::Animators
