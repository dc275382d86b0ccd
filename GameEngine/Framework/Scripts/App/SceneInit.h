// The per-scene start logic of sub-app scenes: the host's banner ad (added on opening a scene that is not
// the entry scene, removed on closing), the welcome statuses of the entry scene, and the frame-rate
// overlay in debug configurations.
//
// Invariants: the flags are process-wide; at most one banner handler listens at a time, and it touches
// the static flags only (it outlives the scene that added it). Main thread only.
#pragma once

#include <optional>
#include <string>

#include "Platform/Core/ScriptBehaviour.h"

namespace Lumeko::Framework::App {

class SceneInit : public Engine::ScriptBehaviour {
 public:
  static constexpr const char* TypeName = "Lumeko.Framework.App.SceneInit";

  // Scene values.
  bool isIgnoreAd = false;
  std::string fpsPb;  // the address of the frame-rate overlay's template; empty: none

  static inline bool isAddAd = false;
  static inline bool hasAd = false;
  static inline bool isFirstTimeEnter = true;

  // The resKey of the chosen entry of the loaded sub-app `application.moduleName`; none when not loaded.
  static std::optional<std::string> EntryScene();
  // The entry scene equals the active scene's path or name.
  static bool IsEntryScene();
  // False when the "_CACHE_" store's "LK_NO_ADD_MODULES" contains the current module id.
  static bool IsAdAllowed();

  // The scene-document factory for TypeName ({"isIgnoreAd":bool,"fpsPb":"address"}).
  static void RegisterComponent();
  static void ResetForTests();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

}  // namespace Lumeko::Framework::App
