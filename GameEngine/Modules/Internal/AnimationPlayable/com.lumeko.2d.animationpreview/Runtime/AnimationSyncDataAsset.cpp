// Sync assets: their stored form.
#include "GameEngine/Modules/Internal/AnimationPlayable/com.lumeko.2d.animationpreview/Runtime/AnimationSyncDataAsset.h"

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonFields.h"
#include "Platform/Assets/AssetFormatError.h"

namespace Lumeko::AnimationPreview {

namespace F = LKJsonFields;
using Engine::Assets::AssetFormatError;

// Parses the JSON text of a sync asset into its layers and clip states. Both lists are filled in
// document order, because a position in them stands for an animator. The asset is returned only
// when the whole text has been read, so a format error yields no partly filled asset.
std::shared_ptr<AnimationSyncDataAsset> AnimationSyncDataAsset::Read(const std::string& name, std::string_view text) {
  const std::string what = "AnimationSyncData " + name;
  LKJsonObject root = F::ParseObject<AssetFormatError>(text, what);
  auto asset = std::make_shared<AnimationSyncDataAsset>(name);
  if (const LKJsonList* layers = F::List<AssetFormatError>(root, "animLayers", what))
    for (const LKJsonObject& l : *layers) {
      F::RequireObject<AssetFormatError>(l, what + ": a layer");
      AnimationLayer layer;
      layer.layerName = F::Text<AssetFormatError>(l, "layerName", what + " layer", true);
      // Built once the layer name is known, so that errors in its states say which layer they
      // belong to.
      const std::string lw = what + " layer \"" + layer.layerName + "\"";
      if (const LKJsonList* states = F::List<AssetFormatError>(l, "animStates", lw))
        for (const LKJsonObject& s : *states) {
          F::RequireObject<AssetFormatError>(s, lw + ": a state");
          double index = F::Number<AssetFormatError>(s, "curClipStatesIndex", lw + " state", true);
          // The number arrives as a double and is compared with its truncated value: 2.0 passes,
          // while 1.5 truncates to 1 and is refused.
          if (index != static_cast<int>(index)) throw AssetFormatError(lw + ": a state's \"curClipStatesIndex\" is not an integer");
          layer.animStates.push_back({static_cast<int>(index), F::Text<AssetFormatError>(s, "curClipStatesGuid", lw + " state")});
        }
      asset->animLayers.push_back(std::move(layer));
    }
  if (const LKJsonList* states = F::List<AssetFormatError>(root, "clipStates", what))
    for (const LKJsonObject& c : *states) {
      F::RequireObject<AssetFormatError>(c, what + ": a clip state");
      ClipState state;
      if (const LKJsonList* infos = F::List<AssetFormatError>(c, "clipInfos", what + " clip state"))
        for (const LKJsonObject& i : *infos) {
          F::RequireObject<AssetFormatError>(i, what + ": a clip info");
          // The braces fill ClipInfo by position. All three fields are strings, so a swapped order
          // would still compile.
          state.clipInfos.push_back({F::Text<AssetFormatError>(i, "clipName", what + " clip info", true),
                                     F::Text<AssetFormatError>(i, "clipGuid", what + " clip info"),
                                     F::Text<AssetFormatError>(i, "clipPath", what + " clip info", true)});
        }
      // Added even when it holds no clip infos, since skipping it would shift the index of the
      // states after it.
      asset->clipStates.push_back(std::move(state));
    }
  return asset;
}

}  // namespace Lumeko::AnimationPreview
