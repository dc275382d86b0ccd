// The values the scene-document component readers share: numbers (a JSON integer or float, never a
// text or a flag), lists of them, colours as four of them, and sprites by address.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Assets/Sprite.h"
#include "Platform/Core/Color.h"

namespace Lumeko {
class LKJsonObject;
}

namespace Lumeko::Framework::App {

// Null for a missing value or one that is no finite number.
std::optional<double> DocumentNumber(const LKJsonObject* v);
// A list of numbers, as floats: null unless every element is a number and there are `count` of them
// (0: any number of them).
std::optional<std::vector<float>> DocumentNumbers(const LKJsonObject* v, std::size_t count);
// Four numbers: red, green, blue and alpha.
std::optional<Engine::Color> DocumentColor(const LKJsonObject* v);
// The sprite at the address in `o`'s "sprite" (none: null). A missing one is warned of, naming `owner`.
std::shared_ptr<Engine::Sprite> DocumentSprite(const LKJsonObject& o, const std::string& owner);

}  // namespace Lumeko::Framework::App
