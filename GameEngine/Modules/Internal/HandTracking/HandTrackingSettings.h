// The hand tracking's setting, read once from "security.properties" in the data folder, beside the
// cipher settings:
//
//   handTracking.assetPrefix=<catalog key prefix>   the model files' addresses are <prefix>/<name>
//                                                   (default "HandTracking")
//
// A missing or unreadable file keeps the default (an unreadable one with a warning).
#pragma once

#include <string>

namespace Lumeko::Modules::HandTracking {

class HandTrackingSettings {
 public:
  static constexpr const char* DefaultAssetPrefix = "HandTracking";
  static const std::string& AssetPrefix();
  static void ResetForTests();  // reads the file again on the next call
};

}  // namespace Lumeko::Modules::HandTracking
