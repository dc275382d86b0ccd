// Static script utilities: the root canvas and canvas ordering, and the guarded file write the captures
// use. (The other utilities of this class live with their own callers.)
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Core/GameObject.h"

namespace Engine {
class Canvas;
}

namespace Lumeko::Framework::Utilities {

class GameUtility {
 public:
  static constexpr const char* AssetsFolderName = "Assets";

  // Among the loaded canvases (inactive objects included) whose component is enabled and whose
  // transform has no parent: the overlay one of highest sorting order when there is an overlay one
  // (the first found among equals), else the one whose world camera is set with the greatest depth
  // (the first found among equals); null when none qualifies.
  static Engine::Canvas* GetRootCanvas();
  // The highest sorting order among the enabled loaded canvases, inactive objects included; INT_MIN
  // when there is none.
  static int GetMaxCanvasSortingOrder();
  // A canvas with override sorting above every other (its order at least 1), then a graphic ray caster.
  static void AddMaxSortingOrderCanvas(Engine::GameObject* gameObject);
  // False for an empty path; creates the folder, writes the bytes replacing any old file (through a
  // temporary name, so a failed write leaves the old file whole), true. A failure is logged
  // ("SafeWriteAllBytes failed! path = {0} with err = {1}", a warning with the message and stack trace
  // for a full disk) and gives false.
  static bool SafeWriteAllBytes(const std::string& outFile, const std::vector<std::uint8_t>& outBytes);
};

}  // namespace Lumeko::Framework::Utilities
