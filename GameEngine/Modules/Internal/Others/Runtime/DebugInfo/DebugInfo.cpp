/*
 * Samples frames and memory and writes them to a label. Awake finds the label and the long-press
 * area, and Start opens the first measuring window. Update counts frames until the window is long
 * enough, then Rebuild reads MemorySource and formats through Compose. A long press reaches
 * OnHandle, which flips isShow, and that flag gates all the work in Update.
 */
#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/DebugInfo.h"

#include <charconv>
#include <cstdio>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListener.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/CustomEventMsg.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/DILongPress.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/MemoryFigures.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Time.h"
#include "Platform/Core/Transform.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Others {

namespace {

float Now() { return static_cast<float>(Engine::Time::realtimeSinceStartup()); }

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// The shortest text that reads back as the same float.
std::string Shortest(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

constexpr std::int64_t kMiB = 1024 * 1024;

}  // namespace

// The caller owns the two maxima, which are raised before the text is built, so the highest
// figures are never below the current ones. Allocated bytes are cut to whole MiB while reserved
// keeps its fraction: 1572864 bytes read as 1M allocated but 1.5M reserved.
std::string DebugInfo::Compose(std::int64_t& maxAllocatedMiB, float& maxReservedMiB, std::int64_t allocatedBytes,
                               std::int64_t reservedBytes, std::int64_t managedHeapBytes, float fps, float frameDelta) {
  const std::int64_t allocatedMiB = allocatedBytes / kMiB;
  maxAllocatedMiB = std::max(maxAllocatedMiB, allocatedMiB);
  maxReservedMiB = std::max(maxReservedMiB, static_cast<float>(reservedBytes) / 1024.f / 1024.f);
  std::string s;
  s += " MaxAllocated:" + std::to_string(maxAllocatedMiB) + "M\n";
  s += " MaxReserved:" + Shortest(maxReservedMiB) + "M\n";
  s += " AllMemory:" + std::to_string(allocatedMiB) + "M\n";
  // Whole KiB first, then MiB with two decimals: 1600000 bytes are 1562 KiB, shown as 1.53M.
  s += " MonoUsed:" + Fixed(static_cast<double>(managedHeapBytes / 1024) / 1024.0, 2) + "M\n";
  s += fps >= 40 ? "<color='#FFFFFF'>" : "<color='#FF0000'>";
  s += " FPS:" + Fixed(fps, 2) + "\n";
  s += "</color>";
  s += " 间隔:" + Fixed(frameDelta, 3);
  return s;
}

void DebugInfo::Awake() {
  Engine::Application::SetTargetFrameRate(60);
  auto* text = GetComponent<Engine::UI::Text>();
  // Without a label the long-press listener is not attached either.
  if (!text) {
    Engine::Debug::LogWarning("FPSCounter requires a GUIText component.");
    return;
  }
  _text = text;
  Engine::Transform* parent = transform()->parent();
  Engine::GameObject* root = parent ? parent->gameObject() : gameObject();
  if (auto* press = root->GetComponentInChildren<DILongPress>(true)) {
    _diLongPress = press;
    Engine::Handle<DebugInfo> self(this);
    // The listener holds a handle, not this, so a press after the overlay is destroyed does
    // nothing.
    press->_onLongPress.Add([self] {
      if (auto* me = self.Get()) me->OnHandle();
    });
  }
}

void DebugInfo::Start() {
  // The label sits inside its template's canvas, and only a root object can be kept: the whole overlay
  // survives scene loads.
  Engine::Object::DontDestroyOnLoad(transform()->root()->gameObject());
  // Otherwise the first window would be measured from process start and give a far too low rate.
  m_lastUpdateShowTime = Now();
}

void DebugInfo::Update() {
  if (!isShow) return;
  ++m_frames;
  const float now = Now();
  const float elapsed = now - m_lastUpdateShowTime;
  if (elapsed < m_updateTime) return;
  // m_frames is at least 1 here, as this frame has been counted. Three frames in 0.06 s give 50
  // FPS and an interval of 0.02 s.
  m_FPS = static_cast<float>(m_frames) / elapsed;
  m_frameDeltaTime = elapsed / static_cast<float>(m_frames);
  m_frames = 0;
  m_lastUpdateShowTime = now;
  Rebuild();
}

void DebugInfo::Rebuild() {
  const MemoryFigures f = MemorySource::Read();
  // Empties the stream; without it each text would be appended to the previous ones.
  m_debugino.str("");
  m_debugino << Compose(_maxAllocatedMemory, _maxReservedMemory, f.allocatedBytes, f.reservedBytes, f.managedHeapBytes,
                        m_FPS, m_frameDeltaTime);
  if (auto* text = _text.Get()) text->SetText(m_debugino.str());
}

void DebugInfo::OnHandle() {
  isShow = !isShow;
  // Update stops writing while hidden, so the label has to be blanked here.
  if (!isShow)
    if (auto* text = _text.Get()) text->SetText("");
  LKJsonMap record;
  record.Set("ShowDebug", isShow);
  const std::string payload = LKJson::Serialize(LKJsonObject(std::move(record)));
  Modules::EventListener::CustomEventListener::DispatchEvent(EventName(CustomEventMsg::DebugInfo), payload);
  // The payload was built before the dispatch, so applying it last leaves isShow at the toggled
  // value even if a bus listener changed it meanwhile.
  OnHandleDebugInfo(payload);
}

void DebugInfo::OnHandleDebugInfo(const std::string& text) {
  auto json = LKJson::DeserializeSafeMode(text);
  // Text that does not parse, or a value that is not a boolean, also leaves the overlay as it is.
  if (!json) return;
  const LKJsonObject* show = json->Find("ShowDebug");
  if (!show) return;
  auto value = show->BoolValue();
  if (!value) return;
  isShow = *value;
  if (!isShow)
    if (auto* label = _text.Get()) label->SetText("");
}

}  // namespace Lumeko::Others
