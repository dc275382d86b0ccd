// Mixer assets: the group tree, matching groups by path, exposed parameters and the gains they push.
#include "Platform/Audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Platform/Assets/AssetFormatError.h"
#include "Platform/Audio/MixEngine.h"

namespace Engine::Audio {

namespace {
// Turns decibels into a linear factor: -20 dB gives 0.1 and 20 dB gives 10. At -80 dB and below
// the result is a true 0, which also silences the groups underneath because Push multiplies along
// the chain.
float Linear(float db) { return db <= -80.0f ? 0.0f : std::pow(10.0f, db / 20.0f); }
}  // namespace

// A group that never got a slot passes -1, which FreeGroup ignores.
AudioMixerGroup::~AudioMixerGroup() { detail::MixEngine::Instance().FreeGroup(slot_); }

int AudioMixerGroup::Slot() {
  if (slot_ < 0) {
    // AllocGroup answers -1 when the slots run out; Push then sends nothing for this group, and
    // the next call asks again.
    slot_ = detail::MixEngine::Instance().AllocGroup();
    Push();
  }
  return slot_;
}

// Multiplies gains and pitches from this group up to the root, then recurses so that descendants
// pick up the change. With Master and Music both at -20 dB, Music sends 0.1 * 0.1 = 0.01.
void AudioMixerGroup::Push() {
  if (slot_ >= 0) {
    float gain = 1, pitch = 1;
    for (const AudioMixerGroup* g = this; g;) {
      gain *= Linear(g->volumeDb_);
      pitch *= g->pitch_;
      auto parent = g->parent_.lock();
      g = parent.get();
    }
    detail::MixEngine::Instance().SetGroup(slot_, gain, pitch);
  }
  // Runs even when this group has no slot, since a child may have one of its own.
  for (auto& weak : children_)
    if (auto child = weak.lock()) child->Push();
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name, const std::vector<GroupSpec>& groups,
                                               const std::vector<ExposedSpec>& exposed) {
  auto fail = [&](const std::string& why) { return Assets::AssetFormatError("AudioMixer " + name + ": " + why); };
  if (groups.empty()) throw fail("no groups");
  auto mixer = std::make_shared<AudioMixer>(name);
  std::map<std::string, std::shared_ptr<AudioMixerGroup>, std::less<>> byName;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const GroupSpec& spec = groups[i];
    if (spec.name.empty() || spec.name.find('/') != std::string::npos)
      throw fail("group " + std::to_string(i) + " needs a name without \"/\"");
    if (byName.count(spec.name)) throw fail("two groups are named \"" + spec.name + "\"");
    if (i == 0 && !spec.parent.empty()) throw fail("the first group is the root and has no parent");
    if (i > 0 && spec.parent.empty()) throw fail("group \"" + spec.name + "\" has no parent (only the first group is the root)");
    if (!std::isfinite(spec.volumeDb) || !std::isfinite(spec.pitch) || spec.pitch <= 0)
      throw fail("group \"" + spec.name + "\" has a volume or pitch out of range");
    // The constructor is private, so make_shared cannot reach it.
    auto group = std::shared_ptr<AudioMixerGroup>(new AudioMixerGroup());
    group->name_ = spec.name;
    group->mixer_ = mixer;
    // Stored without a Push, as a new group has no slot yet. A pitch of 0.001 passes the check
    // above and is raised to 0.01.
    group->volumeDb_ = std::clamp(spec.volumeDb, -80.0f, 20.0f);
    group->pitch_ = std::clamp(spec.pitch, 0.01f, 10.0f);
    if (i == 0) {
      group->path_ = spec.name;
    } else {
      // byName holds only the groups built so far, so a parent listed later, or a group naming
      // itself, fails here; that also rules out cycles.
      auto parent = byName.find(spec.parent);
      if (parent == byName.end()) throw fail("group \"" + spec.name + "\" names a parent that is not an earlier group");
      group->parent_ = parent->second;
      group->path_ = parent->second->path_ + "/" + spec.name;
      parent->second->children_.push_back(group);
    }
    byName[spec.name] = group;
    mixer->groups_.push_back(group);
  }
  for (const ExposedSpec& e : exposed) {
    auto group = byName.find(e.group);
    if (e.name.empty()) throw fail("an exposed parameter has no name");
    if (group == byName.end()) throw fail("exposed parameter \"" + e.name + "\" names no group of this mixer");
    if (e.property != "volume" && e.property != "pitch")
      throw fail("exposed parameter \"" + e.name + "\" names \"" + e.property + "\", not \"volume\" or \"pitch\"");
    for (const Exposed& x : mixer->exposed_)
      if (x.name == e.name) throw fail("two exposed parameters are named \"" + e.name + "\"");
    mixer->exposed_.push_back({e.name, group->second, e.property == "pitch"});
  }
  return mixer;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
  std::vector<std::shared_ptr<AudioMixerGroup>> out;
  if (subPath.empty()) return out;
  // The first match becomes top. From then on only its descendants are added, so a second match
  // elsewhere in the tree is left out; one pass is enough because parents precede their children.
  const AudioMixerGroup* top = nullptr;
  for (auto& g : groups_) {
    const std::string& p = g->path_;
    // The character before the suffix must be a slash: "Music" matches "Master/Music" but not
    // "Master/BigMusic".
    bool match = p == subPath || (p.size() > subPath.size() && p.compare(p.size() - subPath.size(), subPath.size(), subPath) == 0 &&
                                  p[p.size() - subPath.size() - 1] == '/');
    if (!top && match) {
      top = g.get();
      out.push_back(g);
    } else if (top && p.size() > top->path_.size() && p.compare(0, top->path_.size(), top->path_) == 0 &&
               p[top->path_.size()] == '/') {
      // The slash test above keeps "Master/MusicBox" from counting as a descendant of
      // "Master/Music".
      out.push_back(g);
    }
  }
  return out;
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
  for (Exposed& e : exposed_) {
    if (e.name != name) continue;
    // std::clamp would let a NaN through, so non-finite values are refused and the old setting
    // stays.
    if (!std::isfinite(value)) return false;
    if (e.pitch) e.group->pitch_ = std::clamp(value, 0.01f, 10.0f);
    else e.group->volumeDb_ = std::clamp(value, -80.0f, 20.0f);
    e.group->Push();
    return true;
  }
  return false;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
  for (const Exposed& e : exposed_)
    if (e.name == name) {
      // This is the clamped setting: after SetFloat with 40, a volume reads back as 20.
      value = e.pitch ? e.group->pitch_ : e.group->volumeDb_;
      return true;
    }
  return false;
}

std::vector<std::string> AudioMixer::ExposedParameterNames() const {
  std::vector<std::string> out;
  for (const Exposed& e : exposed_) out.push_back(e.name);
  return out;
}

}  // namespace Engine::Audio
