// SDL2's audio device for the mixer: the one table of SDL2 functions this module calls.
#include "Platform/Audio/SdlOutput.h"

#include <SDL.h>

#include "Platform/Log/Debug.h"
#include "Platform/SharedLibrary/SharedLibrary.h"

namespace Engine::Audio::detail {

namespace {

// The list is expanded twice, into the fields of SdlAudioApi and into the code in Sdl() that binds
// them, so a function added here is declared and bound together.
#define LUMEKO_SDL_AUDIO_FUNCTIONS(X)                                                               \
  X(SDL_SetHint) X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_OpenAudioDevice) X(SDL_PauseAudioDevice) \
  X(SDL_CloseAudioDevice) X(SDL_GetError) X(SDL_GetCurrentAudioDriver)
struct SdlAudioApi {
  LUMEKO_SDL_AUDIO_FUNCTIONS(LUMEKO_LIBRARY_FIELD)
};

// The library object is a function-local static, created on the first call and shared by open and
// close after that.
LazyLibrary<SdlAudioApi>& Sdl() {
  static LazyLibrary<SdlAudioApi> lib("libSDL2-2.0.so.0", [](SharedLibrary& l, SdlAudioApi& a) {
    LUMEKO_SDL_AUDIO_FUNCTIONS(LUMEKO_LIBRARY_BIND)
  });
  return lib;
}

}  // namespace

bool OpenSdlOutput(const std::string& driver, int bufferFrames, int rate, OutputCallback callback, void* user,
                   std::uint32_t& device, std::string& error) {
  const SdlAudioApi* sdl = Sdl().Get();
  if (!sdl) {
    error = Sdl().Error();
    return false;
  }
  // The environment's SDL_AUDIODRIVER, when set, wins over this hint.
  if (!driver.empty()) sdl->SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
  // SDL counts initialisations of a subsystem, so a failed call here leaves nothing to undo, while
  // every failure after it has to quit once.
  if (sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("SDL audio: ") + sdl->SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = rate;
  // Floats in the machine's own byte order, so the callback can write them directly. A stereo
  // frame takes 8 bytes: 1024 frames reach the callback as 8192 bytes.
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  // SDL keeps this size in 16 bits, so bufferFrames must not exceed 65535.
  want.samples = static_cast<Uint16>(bufferFrames);
  want.callback = callback;
  want.userdata = user;
  // No allowed changes: SDL converts to whatever the device takes, so the callback always sees this format.
  SDL_AudioDeviceID id = sdl->SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    error = std::string("SDL audio device: ") + sdl->SDL_GetError();
    sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  device = id;
  const char* name = sdl->SDL_GetCurrentAudioDriver();
  Debug::Log(std::string("Audio output: SDL2 driver ") + (name ? name : "?") + ", " + std::to_string(rate) +
             " Hz float stereo, " + std::to_string(bufferFrames) + " frames a buffer");
  // SDL opens a device paused; the callback starts only after this call, when `device` is already
  // set.
  sdl->SDL_PauseAudioDevice(id, 0);
  return true;
}

void CloseSdlOutput(std::uint32_t device) {
  const SdlAudioApi* sdl = Sdl().Get();
  if (!sdl || device == 0) return;
  // The device is closed before the subsystem's count is given back, so no callback is running by
  // then.
  sdl->SDL_CloseAudioDevice(device);
  sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace Engine::Audio::detail
