-- GameBase: the table the host calls at the start of the game, on scene changes and when it ends.
-- Every sub-app ships its own "App.Main" module; GameBase starts it and hands it the scene events.

local Log = CS.Engine.Debug.Log

GameBase = {}

function GameBase.Start()
  Log("GameBase.Start")
  GameBase.app = require("App.Main")
  if GameBase.app.Start then GameBase.app.Start() end
end

function GameBase.OnSceneLoaded(scene, mode)
  Log("GameBase.OnSceneLoaded")
  if GameBase.app and GameBase.app.OnSceneLoaded then GameBase.app.OnSceneLoaded(scene) end
end

function GameBase.Dispose()
  Log("GameBase.Dispose")
  GameBase.app = nil
end

function GameBase.OnApplicationQuit()
  Log("GameBase.OnApplicationQuit")
end

-- True once the running sub-app says the demo has shown what it wanted to.
function GameBase.IsDone()
  return GameBase.app ~= nil and GameBase.app.done == true
end

return GameBase
