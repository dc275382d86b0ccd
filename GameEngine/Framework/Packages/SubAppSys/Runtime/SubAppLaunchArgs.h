// How a sub-app is to be launched: its folder, its entries and options.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonObject.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppEntryData.h"

namespace Lumeko::App {

struct SubAppLaunchArgs {
  std::string EntryResKey;  // blank: the first entry
  bool NoSceneSwitching = false;
  std::string ResourceRoot;
  std::optional<std::vector<SubAppEntryData>> Entries;  // file order; none when not given
  std::vector<std::pair<std::string, Lumeko::LKJsonObject>> Options;
};

}  // namespace Lumeko::App
