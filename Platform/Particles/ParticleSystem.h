// A minimal particle system: it emits while playing, for `duration` seconds (or looping), at `rate`
// particles a second, and each particle lives `lifetime` seconds. Only counts are simulated; nothing is
// drawn. Stopping emission lets the live particles die out.
#pragma once

#include <vector>

#include "Platform/Core/ScriptBehaviour.h"

namespace Engine {

class ParticleSystem : public ScriptBehaviour {
 public:
  float duration = 1.0f;
  float rate = 10.0f;
  float lifetime = 1.0f;
  bool loop = false;

  void Play(bool withChildren = true);
  // Emission stops; particles already alive live out their lifetime.
  void Stop(bool withChildren = true);
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(ages_.size()); }
  // True while emitting or while particles are alive.
  bool IsAlive(bool withChildren = true) const;

 protected:
  void Update() override;

 private:
  std::vector<ParticleSystem*> Subtree(bool withChildren) const;

  bool playing_ = false;
  bool emitting_ = false;
  float elapsed_ = 0;
  float owed_ = 0;  // fractional particles carried to the next frame
  std::vector<float> ages_;
};

}  // namespace Engine
