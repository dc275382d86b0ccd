/*
 * Counts finished animation loops by event and shows them by polling. Start finds the skeleton on
 * the parent and subscribes to its Complete event, whose handler adds to a map keyed by animation
 * name. Update runs Rebuild and then Reposition on a timer, and OnDestroy unsubscribes.
 */
#include "GameEngine/Modules/Internal/Others/Runtime/DebugLabels/ShowAnimationInfo.h"

#include "GameEngine/Modules/Internal/TopTips/Runtime/TopTipsNode.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Time.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"

namespace Lumeko::Others {

using Modules::TopTips::TopTipsNode;

Engine::SkeletonAnimationState* ShowAnimationInfo::animationState() {
  Engine::SkeletonAnimation* skeleton = skeletonAnimation.Get();
  return skeleton ? &skeleton->AnimationState() : nullptr;
}

void ShowAnimationInfo::Start() {
  parent = transform()->parent();
  if (parent) skeletonAnimation = parent->gameObject()->GetComponent<Engine::SkeletonAnimation>();
  if (auto* state = animationState()) {
    // Running Start again must not leave two subscriptions, or each loop would count twice. The
    // delegate is kept in a member so that it can be removed here and in OnDestroy.
    if (onComplete_) state->Complete.Remove(onComplete_);
    Engine::Handle<ShowAnimationInfo> self(this);
    onComplete_ = [self](Engine::TrackEntry* entry) {
      if (auto* me = self.Get()) me->AnimationComplete(entry);
    };
    state->Complete.Add(onComplete_);
  }
  auto* node = GetComponent<TopTipsNode>();
  if (!node) node = &gameObject()->AddComponent<TopTipsNode>();
  m_tipsNode = node;
}

void ShowAnimationInfo::OnDestroy() {
  if (auto* state = animationState(); state && onComplete_) state->Complete.Remove(onComplete_);
}

void ShowAnimationInfo::AnimationComplete(Engine::TrackEntry* entry) {
  if (!entry || !entry->animation) return;
  // A name seen for the first time starts from 0. Tracks playing animations of the same name share
  // one count.
  ++m_animationLoopTimeDic[entry->animation->name];
}

void ShowAnimationInfo::Update() {
  timer += Engine::Time::deltaTime();
  if (timer < 0.5f) return;
  Rebuild();
  // Subtracting keeps the remainder, so the average pace holds: 0.52 leaves 0.02. After a 1.3 s
  // frame 0.8 is left, and the next frame refreshes again.
  timer -= 0.5f;
  Reposition();
}

std::string ShowAnimationInfo::Rebuild() {
  auto* state = animationState();
  // With nothing to show, the label keeps its last text.
  if (!state || state->TrackCount() == 0) return {};
  stringBuilder.str("");
  for (int i = 0; i < state->TrackCount(); ++i) {
    Engine::TrackEntry* entry = state->GetCurrent(i);
    if (!entry || !entry->animation) continue;
    const std::string& name = entry->animation->name;
    stringBuilder << "Ani: " << name;
    // An animation that has not completed a loop yet is listed without a count.
    if (auto it = m_animationLoopTimeDic.find(name); it != m_animationLoopTimeDic.end()) stringBuilder << " LoopCount: " << it->second;
    stringBuilder << "\n";
  }
  std::string text = stringBuilder.str();
  if (auto* node = m_tipsNode.Get()) node->SetText(text);
  return text;
}

void ShowAnimationInfo::Reposition() {
  Engine::Camera* camera = Engine::Camera::main();
  if (!camera) return;
  // Measured at the label's own position, so each move affects the next check.
  const float y = camera->WorldToViewportPoint(transform()->position()).y;
  if (y <= 0.05f) transform()->SetLocalPosition({0, 7, 0});
  else if (y > 0.5f) transform()->SetLocalPosition({0, -0.1f, 0});
}

}  // namespace Lumeko::Others
