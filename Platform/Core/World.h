// Internal to Platform/Core: the object table, lifecycle delivery, the frame walk lists, scene records
// and the routine runner behind the public types. Not for callers outside this folder.
//
// Invariants:
//  - `objects` holds exactly the live (not destroyed) objects.
//  - A Behaviour has enableDelivered_ iff OnEnable was its latest enable/disable callback; a listed
//    ScriptBehaviour (slot_ >= 0) is exactly one with enableDelivered_.
//  - Walk lists hold raw pointers; a slot is cleared before its component can be freed, and lists are
//    compacted only when no walk runs.
//  - Destroyed objects move to the graveyard and are freed at the end of the frame (or at once outside
//    a frame and outside callbacks), never while a FreeHold lives.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Core/AsyncOperation.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Routine.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Core/ScriptBehaviour.h"

namespace Engine {

class World {
 public:
  struct SceneData {
    int handle = 0;
    std::string name;
    std::string path;  // the address when loaded by address, else the name
    bool persistent = false;
    bool building = false;
    std::unordered_map<InstanceId, std::unique_ptr<GameObject>> owned;
    std::vector<GameObject*> roots;
  };

  enum class Pass { Fixed, Update, Late };
  enum class RoutinePhase { Fixed, Update, EndOfFrame };

  struct RoutineEntry {
    std::uint64_t id = 0;
    InstanceId owner = 0;
    std::vector<Routine::Handle> stack;  // owned frames, innermost last
    Routine::Instruction wait;
    long long eligible = 0;  // frame (or fixed step) from which the wait may end
    double until = 0;        // for the seconds waits
    bool running = false, stopped = false, finished = false;
    std::function<void(bool, std::exception_ptr)> onFinished;  // the exception that ended it, if one did
  };

  struct QueuedSceneOp {
    bool load = true;
    std::string name;
    SceneManagement::LoadSceneMode mode = SceneManagement::LoadSceneMode::Single;
    std::string path;
    int handle = 0;
    std::shared_ptr<AsyncOperation> op;
  };

  template <class F>
  using Handlers = std::vector<std::pair<std::uint64_t, std::function<F>>>;

  struct State {
    std::unordered_map<InstanceId, Object*> objects;
    InstanceId nextId = 1;
    int callbackDepth = 0;
    int freeHolds = 0;
    bool inFrame = false, inEndOfFrame = false;
    long long fixedSteps = 0;

    std::vector<ScriptBehaviour*> walk;
    int walkDepth = 0;
    std::vector<InstanceId> startQueue;
    struct PendingDestroy {
      InstanceId id;
      double due;
    };
    std::vector<PendingDestroy> pendingDestroy;
    std::vector<std::unique_ptr<Object>> graveyard;

    std::map<int, std::unique_ptr<SceneData>> scenes;  // by handle, which grows with load order
    std::unordered_map<int, std::string> retiredNames;
    std::unordered_map<int, std::string> retiredPaths;
    int nextSceneHandle = 1;
    SceneData* active = nullptr;
    SceneData* persistent = nullptr;
    SceneData* building = nullptr;
    std::map<std::string, SceneManagement::SceneManager::Builder> builders;
    std::vector<QueuedSceneOp> sceneOps;
    std::uint64_t nextHandlerId = 1;
    Handlers<void(SceneManagement::Scene, SceneManagement::LoadSceneMode)> sceneLoaded;
    Handlers<void(SceneManagement::Scene)> sceneUnloaded;
    Handlers<void(SceneManagement::Scene, SceneManagement::Scene)> activeSceneChanged;

    std::vector<std::unique_ptr<RoutineEntry>> routines;
    std::uint64_t nextRoutineId = 1;
    int routineWalkDepth = 0;
  };

  static State& S();

  // Object table.
  static InstanceId Register(Object& obj);
  static void Unregister(Object& obj);

  // Runs one engine callback: an exception is logged as an exception entry and swallowed.
  template <class F>
  static void Invoke(F&& fn) {
    ++S().callbackDepth;
    try {
      fn();
    } catch (...) {
      LogCurrentException();
    }
    --S().callbackDepth;
  }
  static void LogCurrentException();

  // Lifecycle.
  static bool Live(const GameObject& go);  // active in hierarchy and its scene not being built
  static void RefreshTree(GameObject& go);
  static void RefreshComponent(Component& c);
  static void DestroyNow(Object& obj);
  static void QueueDestroy(Object& obj, float delay);
  static void ProcessPendingDestroys();
  static void FreeGraveyardIfIdle();
  static void FreeGraveyard();

  // Frame walk.
  static void RunStarts();
  static void RunPass(Pass pass);
  static void ForEachActiveBehaviour(const std::function<void(ScriptBehaviour&)>& fn);
  static void CompactWalk();
  static void CallFocus(ScriptBehaviour& b, bool v) { b.OnApplicationFocus(v); }
  static void CallPause(ScriptBehaviour& b, bool v) { b.OnApplicationPause(v); }
  static void CallQuit(ScriptBehaviour& b) { b.OnApplicationQuit(); }
  static bool CopyComponent(const Component& c, GameObject& to, const CopyMap& map) { return c.CopyTo(to, map); }

  // Scenes.
  static SceneData* Find(SceneManagement::Scene s);
  static SceneManagement::Scene ToScene(const SceneData* sd) {
    return sd ? SceneManagement::Scene(sd->handle) : SceneManagement::Scene();
  }
  static SceneData* SceneOf(const GameObject& go) { return static_cast<SceneData*>(go.scene_); }
  static SceneData& NewScene(const std::string& name, bool persistent);
  static SceneData& PersistentData();
  static SceneData& CreationTarget(SceneManagement::Scene requested);
  static void MoveSubtree(GameObject& go, SceneData& to);
  static void ProcessSceneOps();
  static void ResetScenes();

  // Routines.
  static RoutineHandle StartRoutine(ScriptBehaviour& owner, Routine routine,
                                   std::function<void(bool, std::exception_ptr)> onFinished);
  static void StopRoutine(std::uint64_t id);
  static void StopRoutinesOf(InstanceId owner);
  static std::size_t RoutineCountOf(InstanceId owner);
  static void StepRoutines(RoutinePhase phase);
  static void ResetRoutines();

 private:
  static void Advance(RoutineEntry& e);
  static void Finish(RoutineEntry& e, bool completed, std::exception_ptr error = nullptr);
  static bool Ready(RoutineEntry& e, RoutinePhase phase);
  static void CompactRoutines();
};

}  // namespace Engine
