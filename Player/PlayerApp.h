// Runs the player: prepares the folders and application paths, boots the first scene, runs the frames.
#pragma once

#include <iosfwd>

#include "Player/PlayerOptions.h"

namespace Player {

// Returns the process exit code; messages go to `out` and `err`.
int RunPlayer(const PlayerOptions& options, std::ostream& out, std::ostream& err);

}  // namespace Player
