// The player pool.
#include "GameEngine/Modules/Internal/Audio/AudioPlayManager.h"

#include "GameEngine/Modules/Internal/Audio/AudioPlay.h"
#include "Platform/Core/GameObject.h"

namespace Lumeko::Modules::Audio {

// Keeps a pool of inactive child objects, each carrying one player, and lends them out.
// GetAudioPlay takes the player at the front, then activates and renames its object.
// ReleaseAudioPlay renames and deactivates the object, initialises the player again and appends it
// at the back.
AudioPlayManager::AudioPlayManager(Engine::Transform* parentTransform) : parent(parentTransform) {
  for (int i = 0; i < kInitialPlayers; ++i) _sleepPool.emplace_back(Create());
}

AudioPlay* AudioPlayManager::Create() {
  Engine::Transform* p = parent.Get();
  Engine::GameObject& go = Engine::GameObject::Create("SleepObject", p ? p->gameObject()->scene() : Engine::SceneManagement::Scene{});
  go.SetActive(false);
  if (p) go.transform()->SetParent(p, false);
  auto& player = go.AddComponent<AudioPlay>();
  player.Initial(this);
  return &player;
}

AudioPlay* AudioPlayManager::GetAudioPlay(const std::string& name) {
  // Players destroyed from outside leave the pool here.
  while (!_sleepPool.empty() && _sleepPool.front().IsNull()) _sleepPool.erase(_sleepPool.begin());
  if (_sleepPool.empty()) _sleepPool.emplace_back(Create());
  // The front is live here: the loop above dropped null handles, and an empty pool has just been
  // refilled. Null handles further back stay until they reach the front.
  AudioPlay* player = _sleepPool.front().Get();
  _sleepPool.erase(_sleepPool.begin());
  player->gameObject()->SetActive(true);
  player->gameObject()->SetName(name);
  return player;
}

void AudioPlayManager::ReleaseAudioPlay(AudioPlay* audioPlay) {
  if (!audioPlay || !audioPlay->gameObject()) return;
  Engine::GameObject* go = audioPlay->gameObject();
  go->SetName("SleepObject");
  go->transform()->SetAsLastSibling();
  go->SetActive(false);
  audioPlay->Initial(this);
  _sleepPool.emplace_back(audioPlay);
}

}  // namespace Lumeko::Modules::Audio
