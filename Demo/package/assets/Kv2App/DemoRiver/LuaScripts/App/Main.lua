-- DemoRiver: the second demo sub-app, the target of the switch.
-- Its entry scene asks for a banner; it changes once to "Pond" through an interstitial, then the demo
-- is done.

local Log = CS.Engine.Debug.Log
local App = {}

function App.Start()
  Log("DemoRiver.Start")
end

function App.OnSceneLoaded(scene)
  if App.entered then return end
  Log("DemoRiver.OnSceneLoaded")
  App.entered = true
  CS.Lumeko.Modules.Interstitial.SceneInfo.LoadSceneAsync("Assets/DemoRiver/Pond.scene",
    CS.Engine.SceneManagement.LoadSceneMode.Single, true, function()
      Log("DemoRiver: Pond loaded")
      App.done = true
    end)
end

return App
