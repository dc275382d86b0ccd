// Toggles, their groups, and the check mark's fade.
#include "Platform/UI/Widgets/Toggle.h"

#include <algorithm>

#include "Platform/Core/CopyMap.h"
#include "Platform/Core/GameObject.h"
#include "Platform/UI/Widgets/ToggleGroup.h"

namespace Engine::UI {

// Flips an on/off state, fades a graphic to match it and keeps the toggles of a group exclusive.
// Clicks, submits and setters meet in Toggle::Set, which consults the group, plays the effect and
// then raises the event. The group answers by calling Set(false) on its other members, so the two
// classes call each other, and the isOn_ flags are the state they share. A toggle is in the
// group's list only while active: OnEnable joins and OnDisable leaves.
void Toggle::SetGraphic(Graphic* g) {
  graphic_ = g;
  PlayEffect(true);
}

void Toggle::SetGroup(ToggleGroup* g) {
  SetToggleGroup(g, true);
  PlayEffect(true);
}

void Toggle::SetToggleGroup(ToggleGroup* newGroup, bool setMember) {
  if (ToggleGroup* old = group_.Get()) old->UnregisterToggle(*this);
  // With setMember false, group_ survives OnDisable, so the next OnEnable can rejoin the same
  // group.
  if (setMember) group_ = newGroup;
  if (newGroup && IsActive()) {
    newGroup->RegisterToggle(*this);
    if (isOn_) newGroup->NotifyToggleOn(*this);
  }
}

void Toggle::Set(bool value, bool sendCallback) {
  if (isOn_ == value) return;
  // Must precede NotifyToggleOn: the other members' Set(false) then finds this toggle on through
  // AnyTogglesOn and is not refused.
  isOn_ = value;
  ToggleGroup* g = group_.Get();
  if (g && g->isActiveAndEnabled() && IsActive()) {
    // The last toggle on in a group that allows no switching off stays on.
    if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
      // A refused switch-off restores true here, and the event below then carries true.
      isOn_ = true;
      g->NotifyToggleOn(*this, sendCallback);
    }
  }
  PlayEffect(toggleTransition == ToggleTransition::None);
  if (sendCallback) onValueChanged.Invoke(isOn_);
}

void Toggle::PlayEffect(bool instant) {
  Graphic* g = graphic_.Get();
  if (!g) return;
  g->CrossFadeAlpha(isOn_ ? 1.f : 0.f, instant ? 0.f : 0.1f, true);
}

void Toggle::InternalToggle() {
  if (!IsActive() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnPointerClick(EventSystems::PointerEventData& data) {
  if (data.button != EventSystems::InputButton::Left) return;
  InternalToggle();
}

void Toggle::OnSubmit(EventSystems::BaseEventData&) { InternalToggle(); }

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (!graphic_.Get()) WarnMissing("graphic to show when on");
  SetToggleGroup(group_.Get(), false);
  PlayEffect(true);
}

void Toggle::OnDisable() {
  SetToggleGroup(nullptr, false);
  Selectable::OnDisable();
}

bool Toggle::CopyTo(GameObject& target, const CopyMap& map) const {
  auto& c = target.AddComponent<Toggle>();
  CopySelectableTo(c, map);
  c.toggleTransition = toggleTransition;
  c.onValueChanged = onValueChanged;
  c.isOn_ = isOn_;
  map.RemapLater(c.graphic_, graphic_.Get());
  map.RemapLater(c.group_, group_.Get());
  return true;
}

std::vector<Toggle*> ToggleGroup::Live() const {
  // Callers loop over this snapshot, so a listener that joins or leaves the group does not disturb
  // their iteration over toggles_.
  std::vector<Toggle*> out;
  for (const auto& h : toggles_)
    if (Toggle* t = h.Get()) out.push_back(t);
  return out;
}

bool ToggleGroup::AnyTogglesOn() const {
  for (Toggle* t : Live())
    if (t->isOn()) return true;
  return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : Live())
    if (t->isOn()) out.push_back(t);
  return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
  auto on = ActiveToggles();
  return on.empty() ? nullptr : on.front();
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  bool keep = allowSwitchOff;
  // Without this, Set would turn the last toggle back on. Listeners called in the loop see the
  // flag as true.
  allowSwitchOff = true;
  for (Toggle* t : Live()) t->Set(false, sendCallback);
  allowSwitchOff = keep;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
  for (Toggle* t : Live())
    if (t != &toggle) t->Set(false, sendCallback);
}

void ToggleGroup::RegisterToggle(Toggle& toggle) {
  for (const auto& h : toggles_)
    if (h.Get() == &toggle) return;
  toggles_.emplace_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
  // Also prunes null handles, so the list does not grow with them.
  std::erase_if(toggles_, [&](const Handle<Toggle>& h) { return h.IsNull() || h.Get() == &toggle; });
}

void ToggleGroup::EnsureValidState() {
  auto live = Live();
  if (!allowSwitchOff && !AnyTogglesOn() && !live.empty()) {
    live.front()->SetIsOn(true);
    NotifyToggleOn(*live.front());
  }
  auto on = ActiveToggles();
  // The first one on wins: with A and C on, C is turned off.
  for (std::size_t i = 1; i < on.size(); ++i) on[i]->SetIsOn(false);
}

bool ToggleGroup::CopyTo(GameObject& target, const CopyMap&) const {
  auto& c = target.AddComponent<ToggleGroup>();
  c.SetEnabled(enabled());
  c.allowSwitchOff = allowSwitchOff;
  return true;
}

}  // namespace Engine::UI
