// A second, independent receiver: named per-clip events ("OnAnimEvent") kept in a map, each with plain
// or argument-carrying callbacks.
//
// Keys are "<clip>_<time>_<hash of the argument>", the time as general text of at most 7 significant
// digits (0.5, 1, 1.25). The hash of an engine object is its instance id, of a text or number a hash of
// the value, of anything else an id of the object; no argument, and a null one, use the listener's own
// marker, so AddEvent1 and AddEvent2 with a null argument share an entry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Framework/Scripts/Base/Tools/OrderedMap.h"
#include "Platform/Animation/AnimationEvent.h"
#include "Platform/Animation/Animator.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Delegate.h"
#include "Platform/Reflection/TypeBuilder.h"
#include "Platform/Reflection/Value.h"

namespace Lumeko::Modules::Animators {

class AnimEventListener : public Engine::ScriptBehaviour {
 public:
  using VoidDelegate = Engine::Delegate<void()>;
  using ObjectDelegate = Engine::Delegate<void(Engine::Reflection::Value)>;

  class AnimEvent {
   public:
    Engine::Reflection::Value arg0;
    std::vector<ObjectDelegate> m_objectEvent;
    std::vector<VoidDelegate> m_voidEvent;
    std::string animName;
    std::string animEventname;

    void AddListener(VoidDelegate d) { m_voidEvent.push_back(std::move(d)); }
    void AddListener(ObjectDelegate d) { m_objectEvent.push_back(std::move(d)); }
    // The last registration of that callback.
    void RemoveListener(const VoidDelegate& d);
    void RemoveListener(const ObjectDelegate& d);
    void RemoveAllListeners() {
      m_objectEvent.clear();
      m_voidEvent.clear();
    }
    // The object callbacks with arg0 when there are any, else the plain ones.
    void Invoke();
  };

  AnimEventListener();

  // Null for no object; else the object's listener, added when missing.
  static AnimEventListener* Get(Engine::GameObject* go);

  bool AddEvent1(const std::string& animName, float time, VoidDelegate callback);
  bool AddEvent2(const std::string& animName, float time, ObjectDelegate callback, Engine::Reflection::Value arg0);
  void RemoveEvent(const std::string& animName);
  // The entries of that clip registered at exactly that time (any argument).
  void RemoveEvent(const std::string& animName, float time);
  void OnAnimEvent(const Engine::AnimationEvent& animEvent);
  void Print() const;

  std::string MakeKey(const std::string& animName, float time, const Engine::Reflection::Value& arg);
  static std::string TimeText(float time);

  const std::uint64_t EMPTY_ARG;
  Engine::Handle<Engine::Animator> animator;
  Framework::Base::Tools::OrderedMap<std::string, std::shared_ptr<AnimEvent>> eventsMap;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool Register(const std::shared_ptr<AnimEvent>& entry, float time);
  std::string strBuilder;
};
LUMEKO_REFLECTABLE(AnimEventListener);

}  // namespace Lumeko::Modules::Animators
