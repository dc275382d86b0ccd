// Members scripts use on video players and clips.
#include "Platform/Video/VideoBindings.h"

#include <mutex>

#include "Platform/Assets/AssetsBindings.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Render/RenderBindings.h"
#include "Platform/Video/VideoPlayer.h"

namespace Engine::Video {

// Runs the whole registration under one once_flag: concurrent callers wait for the first to
// finish, and if a binding throws, the flag stays unset and the next call starts over.
void RegisterVideoBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    // These two come first because the classes below name asset and render types: Assets::Asset as
    // a base, textures and a Renderer as property types.
    Assets::RegisterAssetsBindings();
    Render::RegisterRenderBindings();
    Bind<VideoSource>("Engine.Video.VideoSource")
        .Value("VideoClip", VideoSource::VideoClip)
        .Value("Url", VideoSource::Url);
    // All five modes can be set from scripts, but VideoPlayer::Show draws only for RenderTexture
    // and MaterialOverride. The camera planes log one warning, and APIOnly just leaves the picture
    // in `texture`.
    Bind<VideoRenderMode>("Engine.Video.VideoRenderMode")
        .Value("CameraFarPlane", VideoRenderMode::CameraFarPlane)
        .Value("CameraNearPlane", VideoRenderMode::CameraNearPlane)
        .Value("RenderTexture", VideoRenderMode::RenderTexture)
        .Value("MaterialOverride", VideoRenderMode::MaterialOverride)
        .Value("APIOnly", VideoRenderMode::APIOnly);
    // VideoPlayer compares the mode with None alone, and does so in Prepare. The other three
    // values all have the sound track decoded and played through the player's own voice, and a
    // change made later counts from the next Prepare.
    Bind<VideoAudioOutputMode>("Engine.Video.VideoAudioOutputMode")
        .Value("None", VideoAudioOutputMode::None)
        .Value("AudioSource", VideoAudioOutputMode::AudioSource)
        .Value("Direct", VideoAudioOutputMode::Direct)
        .Value("APIOnly", VideoAudioOutputMode::APIOnly);
    Bind<Assets::VideoClip>("Engine.Video.VideoClip")
        .Base<Assets::Asset>()
        .Property("originalPath", &Assets::VideoClip::path);
    // Plain fields are written straight into the player, while url, clip, isLooping and
    // playbackSpeed go through setters that stop playback, clamp or inform the decoding thread.
    // The renderer needs lambdas because the player holds a handle, not a raw pointer. The volume
    // methods take a track number for the script's sake and ignore it: one volume serves the whole
    // player.
    Bind<VideoPlayer>("Engine.Video.VideoPlayer")
        .Base<Behaviour>()
        .Field("source", &VideoPlayer::source)
        .Field("playOnAwake", &VideoPlayer::playOnAwake)
        .Field("renderMode", &VideoPlayer::renderMode)
        .Field("audioOutputMode", &VideoPlayer::audioOutputMode)
        .Field("targetTexture", &VideoPlayer::targetTexture)
        .Property(
            "targetMaterialRenderer", [](const VideoPlayer& p) { return p.targetMaterialRenderer.Get(); },
            [](VideoPlayer& p, Renderer* r) { p.targetMaterialRenderer = r; })
        .Property("url", &VideoPlayer::url, &VideoPlayer::SetUrl)
        .Property("clip", &VideoPlayer::clip, &VideoPlayer::SetClip)
        .Property("isLooping", &VideoPlayer::isLooping, &VideoPlayer::SetIsLooping)
        .Property("playbackSpeed", &VideoPlayer::playbackSpeed, &VideoPlayer::SetPlaybackSpeed)
        .Method("SetDirectAudioVolume", [](VideoPlayer& p, int /*track*/, float v) { p.SetVolume(v); })
        .Method("GetDirectAudioVolume", [](const VideoPlayer& p, int /*track*/) { return p.volume(); })
        .Property("isPrepared", &VideoPlayer::isPrepared)
        .Property("isPlaying", &VideoPlayer::isPlaying)
        .Property("isPaused", &VideoPlayer::isPaused)
        .Property("time", &VideoPlayer::time)
        .Property("frame", &VideoPlayer::frame)
        .Property("frameCount", &VideoPlayer::frameCount)
        .Property("frameRate", &VideoPlayer::frameRate)
        .Property("length", &VideoPlayer::length)
        .Property("width", &VideoPlayer::width)
        .Property("height", &VideoPlayer::height)
        .Property("texture", &VideoPlayer::texture)
        .Method("Prepare", &VideoPlayer::Prepare)
        .Method("Play", &VideoPlayer::Play)
        .Method("Pause", &VideoPlayer::Pause)
        .Method("Stop", &VideoPlayer::Stop)
        .Event("prepareCompleted", &VideoPlayer::prepareCompleted)
        .Event("started", &VideoPlayer::started)
        .Event("loopPointReached", &VideoPlayer::loopPointReached)
        .Event("errorReceived", &VideoPlayer::errorReceived);
  });
}

}  // namespace Engine::Video
