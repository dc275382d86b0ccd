// Byte buffers handed to the Lua layer by loaders.
#pragma once

#include <cstdint>
#include <vector>

namespace Engine::Lua {

using Bytes = std::vector<std::uint8_t>;

}  // namespace Engine::Lua
