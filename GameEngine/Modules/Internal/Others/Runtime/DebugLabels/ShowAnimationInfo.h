// A label under a skeletal animation: every 0.5 s of scaled time, the animation of each track with the
// number of loops it completed, on the floating label (TopTipsNode) of its own object, kept inside the
// main camera's view.
#pragma once

#include <map>
#include <sstream>
#include <string>

#include "Platform/Animation/SkeletonAnimation.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"

namespace Lumeko::Modules::TopTips {
class TopTipsNode;
}

namespace Lumeko::Others {

class ShowAnimationInfo : public Engine::ScriptBehaviour {
 public:
  Engine::Handle<Engine::SkeletonAnimation> skeletonAnimation;
  std::ostringstream stringBuilder;
  Engine::Transform* parent = nullptr;
  float timer = 0;
  Engine::Handle<Modules::TopTips::TopTipsNode> m_tipsNode;
  std::map<std::string, int> m_animationLoopTimeDic;

  void AnimationComplete(Engine::TrackEntry* entry);
  // The label's text for the tracks as they stand.
  std::string Rebuild();
  // Low in the view (viewport y at most 0.05) the label goes above, high (over 0.5) below; else it stays.
  void Reposition();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  Engine::SkeletonAnimationState* animationState();
  Engine::Delegate<void(Engine::TrackEntry*)> onComplete_;
};

}  // namespace Lumeko::Others
