// Base of game-logic components: per-frame callbacks, application events and frame routines.
//
// Lifecycle: Awake, OnEnable (see Component, Behaviour); Start once, before the first FixedUpdate or
// Update the component gets; then each frame FixedUpdate (per fixed step), Update and LateUpdate while it
// is enabled and active; OnDisable; OnDestroy. OnApplicationFocus/Pause/Quit go to every enabled, active
// ScriptBehaviour when Application raises them. Components enabled during the Update walk get their
// Start and first Update in the next frame.
//
// Routines (see Routine.h) started here stop when the component is destroyed or its object becomes
// inactive in the hierarchy; disabling the component alone does not stop them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <string>

#include "Platform/Core/Behaviour.h"
#include "Platform/Core/Routine.h"

namespace Engine {

class ScriptBehaviour : public Behaviour {
 public:
  // Runs the routine to its first wait at once. Refused (logged, empty handle) when the object is not
  // active in the hierarchy.
  RoutineHandle StartCoroutine(Routine routine);
  // The same; `onFinished(true)` when the routine ran to its end, `(false)` when it was stopped, threw
  // or could not start. Called exactly once.
  RoutineHandle StartCoroutine(Routine routine, std::function<void(bool completed)> onFinished);
  // As above, also handing on the exception that ended the routine (null when none did).
  RoutineHandle StartCoroutine(Routine routine, std::function<void(bool completed, std::exception_ptr error)> onFinished);
  void StopCoroutine(RoutineHandle handle);
  // Routines under a name: StopCoroutine(name) stops every routine started under it that still runs.
  RoutineHandle StartCoroutine(const std::string& name, Routine routine);
  void StopCoroutine(const std::string& name);
  void StopAllCoroutines();
  // Routines of this component that have not ended.
  std::size_t RunningCoroutineCount() const;

 protected:
  ScriptBehaviour() = default;
  ~ScriptBehaviour() override;
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class World;
  bool started_ = false;
  bool startQueued_ = false;
  std::ptrdiff_t slot_ = -1;  // index in the frame walk list, -1 when not listed
  std::multimap<std::string, RoutineHandle> named_;  // running routines started under a name
};

}  // namespace Engine
