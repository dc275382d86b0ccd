// The app shell's configuration: two properties texts in the package's "Kv2App/Config/" folder.
//
// "application.android.properties.txt" is layered over "application.properties.txt"; a missing file
// adds an empty layer. Built on first read and kept until ReSet. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonObject.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonOptions.h"
#include "GameEngine/Modules/Internal/Configuration/CompositeConfiguration.h"

namespace Lumeko::App {

class AppConfig {
 public:
  static std::string ConfigFolder() { return "Kv2App/Config/"; }
  static std::shared_ptr<Modules::Configurations::CompositeConfiguration> config();
  // The "application" subset of config.
  static std::shared_ptr<Modules::Configurations::IConfiguration> App();

  static std::shared_ptr<Modules::Configurations::CompositeConfiguration> LoadConfig();
  static std::shared_ptr<Modules::Configurations::CompositeConfiguration> ReSet();
  // A JSON file of the configuration folder; null when it is missing. savemode true raises the
  // reader's failure, false logs it and gives null.
  static std::shared_ptr<LKJsonObject> JsonDecode(const std::string& fileName, LKJsonOptionsPtr options = {},
                                                  bool savemode = true);

 private:
  static std::string ReadAllText(const std::string& fileName, bool isStreamingAssets);
  static inline std::shared_ptr<Modules::Configurations::CompositeConfiguration> _config;
  static inline std::shared_ptr<Modules::Configurations::IConfiguration> _App;
};

}  // namespace Lumeko::App
