// The graph's resource provider: prepares its model files (copies them where it can read them), and
// gives the graph the two hooks it reads them through: a file's path, and a file's bytes. An asset's
// name is the file name of its path ("models/hand.bytes" names "hand.bytes").
#pragma once

#include <string>
#include <string_view>

#include "Platform/Async/Task.h"

namespace Engine::HandTracking {

class ResourceManager {
 public:
  virtual ~ResourceManager() = default;

  // Makes asset `name` ready under `uniqueKey`; with `overwrite` false a ready one is kept. Its failure
  // fails the task.
  virtual Async::Task<> PrepareAssetAsync(std::string name, std::string uniqueKey, bool overwrite) = 0;
  Async::Task<> PrepareAssetAsync(std::string name, bool overwrite = true) {
    std::string key = name;
    return PrepareAssetAsync(std::move(name), std::move(key), overwrite);
  }
  virtual bool IsPrepared(const std::string& name) const = 0;

  // The path hook: where the graph finds the asset a path names.
  virtual std::string PathToResourceAsFile(const std::string& assetPath) = 0;
  // The contents hook: the file's bytes into `destination`; false (never a throw) when it cannot.
  virtual bool GetResourceContents(const std::string& path, std::string& destination) = 0;

  static std::string GetAssetNameFromPath(std::string_view assetPath);
};

}  // namespace Engine::HandTracking
