/*
 * Copies the component's levels into the process-wide TextureStreamingSettings statics; all
 * instances share these, so the last one to start or be destroyed decides the texture limit.
 */
#include "GameEngine/Modules/Internal/Others/Runtime/MipMapStreaming/MipMapStreaming.h"

#include "GameEngine/Modules/Internal/Others/Runtime/MipMapStreaming/TextureStreamingSettings.h"

namespace Lumeko::Modules::Others {

void MipMapStreaming::Start() {
  TextureStreamingSettings::streamingMipmapsActive = true;
  TextureStreamingSettings::streamingMipmapsMaxLevelReduction = maxLevel;
  TextureStreamingSettings::masterTextureLimit = masterLevel;
}

void MipMapStreaming::OnDestroy() { TextureStreamingSettings::masterTextureLimit = maxLevel; }

}  // namespace Lumeko::Modules::Others
