// The game-status values reported to the host under the message key "gameStatus".
#pragma once

namespace GameEngine::Framework {

enum class GameStatus {
  EngineStart = 0,
  GameLoaded = 1,
  GameStart = 2,
  IntoGame = 3,
  LeaveWelcomeScene = 4,
  BackToWelcomeScene = 5,
  GoBackToHomePage = 6,
  GameExit = 10,
  GameCompletedNExit = 11,
  GameCompleted = 12,
  GamePause = 13,
  ExitSuccess = 100,
  Error = 404,
};

}  // namespace GameEngine::Framework
