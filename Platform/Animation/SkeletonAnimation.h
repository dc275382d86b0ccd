// A stand-in for a skeletal animation component: tracks that each play one named animation of a given
// duration, once or looping, on the frame's scaled time, raising Complete at the end of every loop (and
// once at the end of a non-looping one). Nothing is drawn; the developer tools' labels read it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Core/Event.h"
#include "Platform/Core/ScriptBehaviour.h"

namespace Engine {

struct SkeletonAnimationData {
  std::string name;
  float duration = 0;
};

struct TrackEntry {
  int trackIndex = 0;
  std::shared_ptr<SkeletonAnimationData> animation;  // null for an empty entry
  bool loop = false;
  float trackTime = 0;
  int completedLoops = 0;
};

class SkeletonAnimationState {
 public:
  // Replaces the track's current entry; a negative track index is std::out_of_range.
  TrackEntry& SetAnimation(int trackIndex, const std::string& name, float duration, bool loop);
  void ClearTrack(int trackIndex);
  // Null for a track without an entry.
  TrackEntry* GetCurrent(int trackIndex);
  int TrackCount() const { return static_cast<int>(tracks_.size()); }
  // Moves every track on by `delta` seconds, raising Complete per finished loop.
  void Update(float delta);

  Event<void(TrackEntry*)> Complete;

 private:
  std::vector<std::unique_ptr<TrackEntry>> tracks_;
};

class SkeletonAnimation : public ScriptBehaviour {
 public:
  float timeScale = 1;
  SkeletonAnimationState& AnimationState() { return state_; }
  void Update() override;

 private:
  SkeletonAnimationState state_;
};

}  // namespace Engine
