/*
 * Keeps at most one entry per track, plays each forward by the scaled frame time and raises
 * Complete whenever a pass over its duration ends. SetAnimation puts a fresh entry on a track, and
 * the component's Update hands the scaled delta to the state, which moves the entries on in track
 * order. Handlers run inside that walk and may change the tracks.
 */
#include "Platform/Animation/SkeletonAnimation.h"

#include <stdexcept>

#include "Platform/Core/Time.h"

namespace Engine {

TrackEntry& SkeletonAnimationState::SetAnimation(int trackIndex, const std::string& name, float duration, bool loop) {
  if (trackIndex < 0) throw std::out_of_range("a track index is 0 or more");
  if (static_cast<std::size_t>(trackIndex) >= tracks_.size()) tracks_.resize(static_cast<std::size_t>(trackIndex) + 1);
  auto entry = std::make_unique<TrackEntry>();
  entry->trackIndex = trackIndex;
  entry->animation = std::make_shared<SkeletonAnimationData>(SkeletonAnimationData{name, duration});
  entry->loop = loop;
  tracks_[static_cast<std::size_t>(trackIndex)] = std::move(entry);
  return *tracks_[static_cast<std::size_t>(trackIndex)];
}

void SkeletonAnimationState::ClearTrack(int trackIndex) {
  if (trackIndex >= 0 && static_cast<std::size_t>(trackIndex) < tracks_.size()) tracks_[static_cast<std::size_t>(trackIndex)].reset();
}

TrackEntry* SkeletonAnimationState::GetCurrent(int trackIndex) {
  if (trackIndex < 0 || static_cast<std::size_t>(trackIndex) >= tracks_.size()) return nullptr;
  return tracks_[static_cast<std::size_t>(trackIndex)].get();
}

void SkeletonAnimationState::Update(float delta) {
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    TrackEntry* e = tracks_[i].get();
    if (!e || !e->animation || delta <= 0) continue;
    e->trackTime += delta;
    const float d = e->animation->duration;
    if (d <= 0) continue;
    // A handler may replace the entry; it is looked up again after every raise.
    while (tracks_[i].get() == e) {
      // The number of passes finished by now: looping with duration 0.5 and time 1.25 gives 2, so
      // one long frame can raise Complete twice; without looping it stops at 1.
      const int due = e->loop ? static_cast<int>(e->trackTime / d) : (e->trackTime >= d ? 1 : 0);
      if (e->completedLoops >= due) break;
      ++e->completedLoops;
      Complete.Invoke(e);
    }
  }
}

void SkeletonAnimation::Update() { state_.Update(Time::deltaTime() * timeScale); }

}  // namespace Engine
