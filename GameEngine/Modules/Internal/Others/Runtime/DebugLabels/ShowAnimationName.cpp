/*
 * Shows the playing clip's name on a text label. Start looks up the animator and the optional
 * playable controller on the parent; Update needs the animator even when the controller supplies
 * the clip.
 */
#include "GameEngine/Modules/Internal/Others/Runtime/DebugLabels/ShowAnimationName.h"

#include <cmath>

#include "GameEngine/Modules/Internal/AnimationPlayable/MainAnimationPlayableController.h"
#include "Platform/Animation/AnimationClip.h"
#include "Platform/Animation/Animator.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Transform.h"

namespace Lumeko::Others {

using Modules::AnimationPlayable::MainAnimationPlayableController;

void ShowAnimationName::Start() {
  parentTramsform = transform()->parent();
  if (parentTramsform) {
    animator = parentTramsform->gameObject()->GetComponent<Engine::Animator>();
    controller = parentTramsform->gameObject()->GetComponent<MainAnimationPlayableController>();
  }
  transform()->SetLocalPosition({0, 0, 0});
}

void ShowAnimationName::Update() {
  Engine::Animator* a = animator.Get();
  if (!a) return;
  Engine::UI::Text* text = textCpmt.Get();
  if (auto* c = controller.Get()) {
    // A controller without a current clip leaves the old text; layer 0 is not consulted.
    if (auto clip = c->getCurrentRunClip(); clip && text) text->SetText(clip->name());
  } else {
    auto clips = a->GetCurrentAnimatorClipInfo(0);
    if (clips.empty() || !clips.front().clip) return;
    if (text) text->SetText(clips.front().clip->name());
  }
  if (!parentTramsform) return;
  const Engine::Vector3 s = parentTramsform->lossyScale();
  // A parent with no x scale has no reading direction; the label keeps its scale then.
  if (s.x == 0) return;
  // Dividing by the absolute x keeps the sign, which cancels the parent's mirroring: a parent
  // scale of (-2,2,2) gives (-1,1,1), and -2 times -1 is a positive 2.
  transform()->SetLocalScale(s / std::fabs(s.x));
}

}  // namespace Lumeko::Others
