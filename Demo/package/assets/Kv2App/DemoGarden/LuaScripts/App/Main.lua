-- DemoGarden: the sub-app launched at start-up. It waits for its entry scene, starts its sound and
-- animation show, then lets a few frames pass and says it is done once the show has ended.

local Log = CS.Engine.Debug.Log
local App = {}

function App.Start()
  Log("DemoGarden.Start")
end

function App.OnSceneLoaded(scene)
  Log("DemoGarden.OnSceneLoaded")
  App.entered = true
  App.finished = Public.FrameCounter(30)
  App.shown = require("App.Show").Begin()
end

function App.Update()
  if App.entered and not App.done and App.finished() and App.shown() then
    App.done = true
    Log("DemoGarden.Done")
  end
end

return App
