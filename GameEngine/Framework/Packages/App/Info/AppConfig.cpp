// The app shell's layered configuration, read through the package asset reader.
#include "GameEngine/Framework/Packages/App/Info/AppConfig.h"

#include "AssetArchive/QuillmereLoader.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Modules/Internal/Configuration/PropertiesConfiguration.h"

namespace Lumeko::App {

using Modules::Configurations::CompositeConfiguration;
using Modules::Configurations::PropertiesConfiguration;

std::shared_ptr<CompositeConfiguration> AppConfig::config() {
  // Assigned only once loading succeeds; if LoadConfig throws, the next call loads again.
  if (!_config) _config = LoadConfig();
  return _config;
}

std::shared_ptr<Modules::Configurations::IConfiguration> AppConfig::App() {
  // Cached apart from _config, so whoever replaces _config must renew this too.
  if (!_App) _App = config()->Subset("application");
  return _App;
}

// Builds a fresh composite and leaves the cached one alone; ReSet is what swaps it in.
std::shared_ptr<CompositeConfiguration> AppConfig::LoadConfig() {
  auto composite = std::make_shared<CompositeConfiguration>();
  for (const char* file : {"application.properties.txt", "application.android.properties.txt"}) {
    composite->AddConfiguration(std::make_shared<PropertiesConfiguration>(ReadAllText(file, true)));
  }
  return composite;
}

std::shared_ptr<CompositeConfiguration> AppConfig::ReSet() {
  _config = LoadConfig();
  // Rebuilt from the new composite, otherwise App() would keep returning the old subset. Pointers
  // handed out earlier still refer to the old objects.
  _App = _config->Subset("application");
  return _config;
}

std::shared_ptr<LKJsonObject> AppConfig::JsonDecode(const std::string& fileName, LKJsonOptionsPtr options,
                                                   bool savemode) {
  std::string path = ConfigFolder() + fileName;
  // Checked first because ReadAllText throws for a missing file, where callers expect null.
  if (!Union::QMR::QuillmereLoader::FileExists(path)) return nullptr;
  std::string text = Union::QMR::QuillmereLoader::ReadAllText(path);
  // The flag governs parsing alone; errors from reading the file reach the caller in both modes.
  return savemode ? LKJson::Deserialize(text, std::move(options)) : LKJson::DeserializeSafeMode(text, std::move(options));
}

// The unnamed flag has no effect. A missing file and an empty one both give "".
std::string AppConfig::ReadAllText(const std::string& fileName, bool) {
  std::string path = ConfigFolder() + fileName;
  if (!Union::QMR::QuillmereLoader::FileExists(path)) return "";
  return Union::QMR::QuillmereLoader::ReadAllText(path);
}

}  // namespace Lumeko::App
