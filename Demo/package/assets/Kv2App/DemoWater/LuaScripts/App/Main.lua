-- DemoWater: liquid and rigid bodies. It lets the water run for three seconds of game time, then reports
-- what the physics did (particles left, the drain's count, the crate's contacts) and says it is done.

local Log = CS.Engine.Debug.Log
local App = {}

function App.Start()
  Log("DemoWater.Start")
end

function App.OnSceneLoaded(scene)
  Log("DemoWater.OnSceneLoaded")
  App.entered = true
  App.until_ = CS.Engine.Time.time + 3
end

function App.Update()
  if App.entered and not App.done and CS.Engine.Time.time >= App.until_ then
    App.done = true
    Log("DemoWater.Done " .. Water.Report())
  end
end

return App
