// The four download tips (downloading, download failed, no network, not enough space): a short text in
// the current language for a toast, the address of the tip's voice clip, and the voice played at most
// once at a time.
//
// Invariants:
//  - A voice path is held in SoundHandles from PlayTipSound until its clip ends or a stop; while held,
//    or while locked in SoundLocks, it is not played again.
//  - A finish callback forgets only the play that set it: a stale one (its key forgotten by Dispose and
//    played again since) leaves the newer play held.
//  - Texts fall back to "en"; voice paths do not (a language without a clip plays nothing).
//  - Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "GameEngine/Modules/Internal/Audio/AudioPlay.h"
#include "Platform/Core/Handle.h"

namespace Lumeko::Modules::SubAppSys {

class SubAppDownloadTips : public std::enable_shared_from_this<SubAppDownloadTips> {
 public:
  using Texts = std::map<std::string, std::string>;
  using Players = std::map<std::string, Audio::AudioPlay*>;

  static constexpr const char* AudioPrefix = "Assets/GameEngine/Framework/Audio/Voice/";

  SubAppDownloadTips();

  std::string DownloadingSndPath(const std::string& lang = "") const;
  std::string DownloadFailSndPath(const std::string& lang = "") const;
  std::string NoNetWorkSndPath(const std::string& lang = "") const;
  std::string UnEnoughSndPath(const std::string& lang = "") const;
  std::string DownloadingWord(const std::string& lang = "") const;
  std::string DownloadFailWord(const std::string& lang = "") const;
  std::string NoNetWorkWord(const std::string& lang = "") const;
  std::string UnEnoughWord(const std::string& lang = "") const;

  // Loads the clip at `key` (not localised, not cached, following the active scene) and plays it once
  // on the sound channel; nothing while the key is playing or locked, or without a clip or manager.
  void PlayTipSound(const std::string& key);
  bool IsSoundPlaying(const std::string& key) const { return sounds_.count(key) != 0; }
  bool IsSoundLock(const std::string& key) const { return SoundLocks.count(key) != 0; }
  // Forgets the key; stops its player first when isStop.
  void StopTipSound(const std::string& key, bool isStop = true);
  void StopTipAllSound();
  // Forgets every key and lock without stopping the players.
  void Dispose();

  // The voices playing, as scripts read and write them.
  Players SoundHandles() const;
  void SetSoundHandles(const Players& players);
  Players SoundLocks;
  Audio::AudioPlay* SoundHandle() const { return soundHandle_.Get(); }
  void SetSoundHandle(Audio::AudioPlay* player) { soundHandle_ = player; }

  // The short language code of an empty `lang`: LocalizationHelper's current code, formatted.
  static std::string LanguageCode(const std::string& lang);

  // The per-instance table of the downloading tip; the other three are shared.
  Texts downloadingTips;

 private:
  struct Playing {
    Engine::Handle<Audio::AudioPlay> player;
    unsigned play = 0;  // the player's play count when this voice started
  };
  std::string Text(const Texts& table, const std::string& lang) const;
  std::string VoicePath(const char* prefix, const std::string& lang) const;

  std::map<std::string, Playing> sounds_;
  Engine::Handle<Audio::AudioPlay> soundHandle_;
};

}  // namespace Lumeko::Modules::SubAppSys
