// An audio mixer asset: groups in mixer order, each with a parent, a volume in dB and a pitch, and
// exposed parameters that name one group's volume or pitch.
//
// Invariants:
//  - The first group is the root; every other group's parent comes before it, so mixer order lists a
//    parent before its children. Group names are unique within a mixer; a group's path is the names
//    from the root joined by "/" ("Master/Music").
//  - A source routed to a group sounds at its own volume times the linear gain of the group and of every
//    ancestor (10^(dB/20); -80 dB and below is silence), and at its pitch times their pitches.
//  - Groups are made only with their mixer and live as long as someone holds them; a group outliving
//    its mixer keeps its last gain.
//  - Main-thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Assets/Asset.h"

namespace Engine::Audio {

class AudioMixer;

class AudioMixerGroup {
 public:
  ~AudioMixerGroup();
  AudioMixerGroup(const AudioMixerGroup&) = delete;
  AudioMixerGroup& operator=(const AudioMixerGroup&) = delete;

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  std::shared_ptr<AudioMixerGroup> parent() const { return parent_.lock(); }
  std::shared_ptr<AudioMixer> audioMixer() const { return mixer_.lock(); }
  float volumeDb() const { return volumeDb_; }
  float pitch() const { return pitch_; }

  // The mixer slot sources routed here use (made on first use); -1 when the mixer has none left.
  int Slot();

 private:
  friend class AudioMixer;
  AudioMixerGroup() = default;
  void Push();  // sends the effective gain and pitch to the mixer

  std::string name_, path_;
  std::weak_ptr<AudioMixerGroup> parent_;
  std::vector<std::weak_ptr<AudioMixerGroup>> children_;
  std::weak_ptr<AudioMixer> mixer_;
  float volumeDb_ = 0, pitch_ = 1;
  int slot_ = -1;
};

class AudioMixer : public Assets::Asset, public std::enable_shared_from_this<AudioMixer> {
 public:
  static constexpr Assets::AssetKind kKind = Assets::AssetKind::AudioMixer;

  struct GroupSpec {
    std::string name;
    std::string parent;  // empty for the root
    float volumeDb = 0;
    float pitch = 1;
  };
  struct ExposedSpec {
    std::string name;
    std::string group;
    std::string property;  // "volume" (dB) or "pitch"
  };
  // Throws Assets::AssetFormatError for no groups, a second root, a duplicate name, a parent that is not
  // an earlier group, or an exposed parameter naming an unknown group, property or a duplicate name.
  static std::shared_ptr<AudioMixer> Create(std::string name, const std::vector<GroupSpec>& groups,
                                            const std::vector<ExposedSpec>& exposed);

  const std::vector<std::shared_ptr<AudioMixerGroup>>& groups() const { return groups_; }
  // The group whose path is `subPath` or ends with "/" + `subPath`, first in mixer order, followed by
  // its descendants in mixer order; empty when no group matches.
  std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view subPath) const;
  // Exposed parameters: false for an unknown name. Volumes are dB (clamped to -80..20), pitches a factor
  // (clamped to 0.01..10).
  bool SetFloat(std::string_view name, float value);
  bool GetFloat(std::string_view name, float& value) const;
  std::vector<std::string> ExposedParameterNames() const;

  explicit AudioMixer(std::string name) : Asset(kKind, std::move(name)) {}

 private:
  struct Exposed {
    std::string name;
    std::shared_ptr<AudioMixerGroup> group;
    bool pitch = false;
  };
  std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
  std::vector<Exposed> exposed_;
};

}  // namespace Engine::Audio
