// The audio channels and a player's states.
#pragma once

namespace Lumeko::Modules::Audio {

// A player's mixer group is entry AudioType + 1 of the manager's groups (entry 0 is the master group).
enum class AudioType { Music = 0, Sound = 1, Voice = 2, None = 3 };

enum class AudioState { Idle = 0, IsPlaying = 1, Pause = 2, Stop = 3 };

}  // namespace Lumeko::Modules::Audio
