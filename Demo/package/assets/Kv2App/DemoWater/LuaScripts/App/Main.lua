-- DemoWater: liquid and rigid bodies. It lets the water run for three seconds of game time and notes
-- what the physics did (particles left, the drain's count, the crate's contacts), then changes to the Play
-- screen of widgets, video and sparks; once that has shown itself off, it reports both and says it is done.

local Log = CS.Engine.Debug.Log
local App = {}

function App.Start()
  Log("DemoWater.Start")
end

function App.OnSceneLoaded(scene)
  if App.entered then return end
  Log("DemoWater.OnSceneLoaded")
  App.entered = true
  App.until_ = CS.Engine.Time.time + 3
end

local function ToPlay()
  CS.Lumeko.Modules.Interstitial.SceneInfo.LoadSceneAsync("Assets/DemoWater/Play.scene",
    CS.Engine.SceneManagement.LoadSceneMode.Single, true, function()
      Log("DemoWater: Play loaded")
      App.playing = true
    end)
end

function App.Update()
  if App.entered and not App.physics and CS.Engine.Time.time >= App.until_ then
    App.physics = Water.Report()
    ToPlay()
  end
  if App.playing and not App.done then
    Play.Update()
    if Play.finished then
      App.done = true
      Log("DemoWater.Done " .. App.physics .. " " .. Play.Report())
    end
  end
end

return App
