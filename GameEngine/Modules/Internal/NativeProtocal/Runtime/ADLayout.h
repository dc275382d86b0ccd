// Banner positions, passed to the host as integers.
#pragma once

namespace Lumeko::Modules::Native {

enum class ADLayout { NONE = 0, TOP_LEFT = 1, TOP_CENTER = 2, TOP_RIGHT = 3, BOTTOM_LEFT = 4, BOTTOM_CENTER = 5, BOTTOM_RIGHT = 6 };

}  // namespace Lumeko::Modules::Native
