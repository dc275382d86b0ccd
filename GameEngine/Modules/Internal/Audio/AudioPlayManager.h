// The pool of players under the manager: made ten at a time at first, one more whenever it runs dry;
// it never shrinks. Hands out its first player and takes returns at its end. Main-thread only.
#pragma once

#include <string>
#include <vector>

#include "Platform/Core/Handle.h"
#include "Platform/Core/Transform.h"

namespace Lumeko::Modules::Audio {

class AudioPlay;

class AudioPlayManager {
 public:
  static constexpr int kInitialPlayers = 10;
  explicit AudioPlayManager(Engine::Transform* parent);

  AudioPlay* GetAudioPlay(const std::string& name);
  void ReleaseAudioPlay(AudioPlay* audioPlay);

  std::vector<Engine::Handle<AudioPlay>> _sleepPool;
  Engine::Handle<Engine::Transform> parent;

 private:
  AudioPlay* Create();
};

}  // namespace Lumeko::Modules::Audio
