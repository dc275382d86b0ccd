// An audio clip. WAV (PCM 8/16/32-bit, float 32-bit), OGG Vorbis (libvorbisfile) and MP3 (libmpg123) are
// decoded to float samples; the encoded bytes are kept too.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Assets/Asset.h"

namespace Engine::Assets {

enum class AudioEncoding { Pcm, Ogg, Mp3 };

class AudioClip : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::AudioClip;
  AudioClip(std::string name, AudioEncoding encoding) : Asset(kKind, std::move(name)), encoding_(encoding) {}

  // By the file's signature ("RIFF....WAVE", "OggS", "ID3" or an MPEG frame sync); throws
  // AssetFormatError for anything else or a damaged WAV.
  static std::shared_ptr<AudioClip> FromBytes(std::string name, std::string_view bytes);
  // Samples decoded elsewhere (a video's audio track): interleaved, `channels` of them a frame.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, int channels, int frequency,
                                                std::vector<float> samples) {
    auto clip = std::make_shared<AudioClip>(std::move(name), AudioEncoding::Pcm);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->samples_ = std::move(samples);
    return clip;
  }

  AudioEncoding encoding() const { return encoding_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Interleaved samples in [-1, 1].
  const std::vector<float>& samples() const { return samples_; }
  int samplesPerChannel() const { return channels_ ? static_cast<int>(samples_.size()) / channels_ : 0; }
  float length() const { return frequency_ ? static_cast<float>(samplesPerChannel()) / frequency_ : 0.0f; }
  const std::string& encodedBytes() const { return encoded_; }

 private:
  template <class Fail>
  static void DecodeOgg(AudioClip& clip, std::string_view bytes, Fail& fail);
  template <class Fail>
  static void DecodeMp3(AudioClip& clip, std::string_view bytes, Fail& fail);
  AudioEncoding encoding_;
  int channels_ = 0, frequency_ = 0;
  std::vector<float> samples_;
  std::string encoded_;
};

}  // namespace Engine::Assets
