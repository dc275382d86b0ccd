// The engine's texture quality switches that mipmap streaming sets. There is no renderer yet, so they
// are stored values; a renderer reads them here.
#pragma once

namespace Lumeko::Modules::Others {

struct TextureStreamingSettings {
  static inline bool streamingMipmapsActive = false;
  static inline int streamingMipmapsMaxLevelReduction = 2;
  static inline int masterTextureLimit = 0;

  static void Reset() {
    streamingMipmapsActive = false;
    streamingMipmapsMaxLevelReduction = 2;
    masterTextureLimit = 0;
  }
};

}  // namespace Lumeko::Modules::Others
