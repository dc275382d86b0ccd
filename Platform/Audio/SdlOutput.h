// SDL2's audio output, opened through Platform/SharedLibrary (internal to Platform/Audio).
//
// Only the audio subsystem is initialised, so a video subsystem another module opens coexists; each
// successful open is balanced by one quit in Close.
#pragma once

#include <cstdint>
#include <string>

namespace Engine::Audio::detail {

using OutputCallback = void (*)(void* user, unsigned char* stream, int bytes);

// Float stereo at `rate` in buffers of `bufferFrames`, started at once; `driver` names SDL's driver
// ("disk", "dummy", ...; empty: SDL_AUDIODRIVER or SDL's own choice). False with `error` set when SDL2
// cannot be loaded or gives no device.
bool OpenSdlOutput(const std::string& driver, int bufferFrames, int rate, OutputCallback callback, void* user,
                   std::uint32_t& device, std::string& error);
// Stops the callback for good (SDL waits for a running one) and closes the device.
void CloseSdlOutput(std::uint32_t device);

}  // namespace Engine::Audio::detail
