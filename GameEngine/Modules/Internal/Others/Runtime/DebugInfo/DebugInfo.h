// The frame-rate and memory overlay: every 0.05 s of real time while shown, the mean frame rate and
// interval of the window and the memory figures go to the text label on its object. A long press on
// the DILongPress found under its parent hides or shows it and tells the event bus ("DebugInfo").
//
// Invariants: the measuring window runs only while shown and is not restarted when shown again (the
// first rate after a hidden spell averages over it); the highest figures only grow.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Font/Text.h"

namespace Lumeko::Others {

class DILongPress;

class DebugInfo : public Engine::ScriptBehaviour {
 public:
  float m_lastUpdateShowTime = 0;
  float m_updateTime = 0.05f;
  int m_frames = 0;
  float m_frameDeltaTime = 0;
  float m_FPS = 0;
  std::ostringstream m_debugino;
  bool isShow = true;
  Engine::Handle<DILongPress> _diLongPress;
  Engine::Handle<Engine::UI::Text> _text;
  std::int64_t _maxAllocatedMemory = 0;
  float _maxReservedMemory = 0;

  // The long-press listener: hide or show, and tell the event bus.
  void OnHandle();
  // Applies a "DebugInfo" payload ({"ShowDebug": bool}); without the key nothing changes.
  void OnHandleDebugInfo(const std::string& text);

  // The overlay's text for these figures (sizes in bytes), as the label shows it.
  static std::string Compose(std::int64_t& maxAllocatedMiB, float& maxReservedMiB, std::int64_t allocatedBytes,
                             std::int64_t reservedBytes, std::int64_t managedHeapBytes, float fps, float frameDelta);

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void Rebuild();
};

}  // namespace Lumeko::Others
