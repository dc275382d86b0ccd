// The page sizes of the runtime atlas: one atlas per size, the value its page edge in pixels.
#pragma once

namespace Orbitex {

enum class DynamicAtlasGroup { Size_256 = 256, Size_512 = 512, Size_1024 = 1024, Size_2048 = 2048 };

}  // namespace Orbitex
