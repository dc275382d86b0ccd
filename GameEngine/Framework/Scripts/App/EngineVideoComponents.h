// Lets scene and prefab documents hold video players:
//   {"type":"Engine.Video.VideoPlayer","clip":"<catalog address of a VideoClip>" or "url":"<path or URL>",
//    "playOnAwake":true,"isLooping":false,"playbackSpeed":1,"renderMode":3,"audioOutputMode":2}
// renderMode 3 (MaterialOverride, the default in documents) draws into the same object's renderer.
#pragma once

namespace Lumeko::Framework::App {

class EngineVideoComponents {
 public:
  // Once per process.
  static void Register();
};

}  // namespace Lumeko::Framework::App
