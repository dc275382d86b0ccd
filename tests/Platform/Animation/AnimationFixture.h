// Animators, clips and graphs on the manual clock, with a receiver component whose registered methods
// take every shape a clip event can call.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Animation/AddressLoader.h"
#include "Platform/Animation/Animator.h"
#include "Platform/Animation/AnimatorController.h"
#include "Platform/Animation/Playables.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Reflection/Reflect.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace Lumeko::Testing::Anim {

// Every call lands in one log, "<component>:<method>(<argument>)".
inline std::vector<std::string>& Calls() {
  // A local static of an inline function is one object across all test sources that include this
  // header. All receivers share it, which makes the order between components visible, and it keeps
  // its content until cleared.
  static std::vector<std::string> calls;
  return calls;
}

// The target of clip events. Most methods prefix their entry with the tag, while E0, E5 and E1 log
// only a bare time, so a plain run of a clip reads "0 0.5 1".
class Receiver : public Engine::ScriptBehaviour {
 public:
  // Tells two receivers on one object apart.
  std::string tag = "r";
  void Hit() { Calls().push_back(tag + ":Hit"); }
  void Text(const std::string& s) { Calls().push_back(tag + ":Text(" + s + ")"); }
  // std::to_string writes six decimals, so 2.5 is logged as "2.500000".
  void Number(float f) { Calls().push_back(tag + ":Number(" + std::to_string(f) + ")"); }
  // Ev sets no integer, so the value arriving here comes from the event's float: 3 is logged as
  // "Whole(3)".
  void Whole(int i) { Calls().push_back(tag + ":Whole(" + std::to_string(i) + ")"); }
  void Event(const Engine::AnimationEvent& e) {
    Calls().push_back(tag + ":Event(" + e.functionName + "," + e.stringParameter + ")");
  }
  // No clip event can supply two arguments; an event naming this method counts as having no
  // receiver.
  void TwoArgs(int, int) { Calls().push_back(tag + ":TwoArgs"); }
  // At 0.5 and 1 of the clips below.
  void E0() { Calls().push_back("0"); }
  void E5() { Calls().push_back("0.5"); }
  void E1() { Calls().push_back("1"); }
  // Takes the object away at once, in the middle of the event dispatch that called it.
  void Destroy() { Engine::Object::DestroyImmediate(gameObject()); }
};
LUMEKO_REFLECTABLE(Receiver);

inline LUMEKO_REFLECT(Receiver) {
  r.Name("Lumeko.Testing.Anim.Receiver").Base<Engine::ScriptBehaviour>();
  // Clip events name their method by these strings, so they must match the names passed to Ev.
  r.Method("Hit", &Receiver::Hit);
  r.Method("Text", &Receiver::Text);
  r.Method("Number", &Receiver::Number);
  r.Method("Whole", &Receiver::Whole);
  r.Method("Event", &Receiver::Event);
  r.Method("TwoArgs", &Receiver::TwoArgs);
  r.Method("E0", &Receiver::E0);
  r.Method("E5", &Receiver::E5);
  r.Method("E1", &Receiver::E1);
  r.Method("Destroy", &Receiver::Destroy);
}

inline Engine::AnimationEvent Ev(float time, std::string fn, std::string text = {}, float number = 0) {
  Engine::AnimationEvent e;
  e.time = time;
  e.functionName = std::move(fn);
  e.stringParameter = std::move(text);
  e.floatParameter = number;
  return e;
}

// A one-second clip moving x from `from` to `to`, with events at 0, 0.5 and 1.
inline std::shared_ptr<Engine::AnimationClip> Clip(const std::string& name, bool loop, float from = 0, float to = 10) {
  auto clip = std::make_shared<Engine::AnimationClip>(name);
  // With a length of 1, seconds and normalized time are the same number in the tests.
  clip->SetLength(1);
  clip->SetLooping(loop);
  // The empty path is the animator's own object. With the defaults x is ten times the clip time,
  // 2.5 at 0.25.
  clip->SetCurve("", Engine::AnimatedProperty::PositionX, Engine::AnimationCurve::Linear({{0, from}, {1, to}}));
  clip->SetEvents({Ev(0, "E0"), Ev(0.5f, "E5"), Ev(1, "E1")});
  return clip;
}

class AnimationFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Engine::Reflection::TypeOf<Receiver>();
    Calls().clear();
  }
  void TearDown() override {
    // Graphs go before the base class tears down the engine, since their outputs refer to
    // animators.
    Engine::DestroyAllPlayableGraphs();
    // Test loaders capture locals by reference, so none may outlive its test.
    Engine::Animation::SetAddressLoader(nullptr);
    Calls().clear();
    EngineFixture::TearDown();
  }
  // An object with an animator playing `clips` as states of one layer, and a receiver.
  Engine::Animator& Animated(std::vector<std::shared_ptr<Engine::AnimationClip>> clips, const std::string& name = "Hero") {
    auto& go = Engine::GameObject::Create(name);
    auto& animator = go.AddComponent<Engine::Animator>();
    go.AddComponent<Receiver>();
    // Create throws on a layer without states, so an empty list leaves the animator with no
    // controller; the graph tests use that.
    if (!clips.empty()) {
      Engine::AnimatorController::Layer layer{"Base", {}};
      // The state takes the clip's name, needs no address because the clip is given, and plays at
      // speed 1.
      for (auto& c : clips) layer.states.push_back({c->name(), "", c, 1});
      animator.SetRuntimeAnimatorController(Engine::AnimatorController::Create("ctrl", {layer}));
    }
    return animator;
  }
  static std::string Joined() {
    std::string s;
    for (auto& c : Calls()) s += (s.empty() ? "" : " ") + c;
    return s;
  }
};

}  // namespace Lumeko::Testing::Anim
