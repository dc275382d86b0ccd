// The output facade over the mixer.
#include "Platform/Audio/AudioOutput.h"

#include "Platform/Audio/MixEngine.h"

namespace Engine::Audio {

using detail::MixEngine;

// These functions forward to the one MixEngine, and the first call creates it if nothing else has.
// UseDevice only records the request; the device itself is opened by EnsureOutput on a later Play
// or Resume.
void AudioOutput::UseDevice(std::string driver, int bufferFrames) { MixEngine::Instance().UseDevice(std::move(driver), bufferFrames); }
void AudioOutput::UseManualClock() { MixEngine::Instance().UseManualClock(); }
bool AudioOutput::DeviceOpen() { return MixEngine::Instance().DeviceOpen(); }
void AudioOutput::Shutdown() { MixEngine::Instance().Shutdown(); }
void AudioOutput::SetPostMix(std::function<void(const float*, int)> hook) { MixEngine::Instance().SetPostMix(std::move(hook)); }
std::uint64_t AudioOutput::FramesMixed() { return MixEngine::Instance().FramesMixed(); }

}  // namespace Engine::Audio
