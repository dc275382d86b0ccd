// One element of a module's "entries.json": an entry scene and its launch options.
#pragma once

#include <string>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonObject.h"

namespace Lumeko::App {

struct SubAppEntryData {
  std::string label;
  std::string resKey;           // address of the entry scene
  Lumeko::LKJsonObject options;  // absent when the entry has none; "Modules" and "AssetsMaps" are read

  // Member by name; a non-object element gives none.
  static std::optional<SubAppEntryData> FromJson(const Lumeko::LKJsonObject& json);
};

}  // namespace Lumeko::App
