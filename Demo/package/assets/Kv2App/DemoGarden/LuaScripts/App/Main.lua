-- DemoGarden: the sub-app launched at start-up. Once its entry scene is in, it starts its sound and
-- animation show; when the show has ended it fetches the sub-package list from the server and switches to
-- "DemoRiver" (whether the list came or not).

local Log = CS.Engine.Debug.Log
local App = {}

function App.Start()
  Log("DemoGarden.Start")
end

function App.OnSceneLoaded(scene)
  if App.entered then return end  -- later loads ("_ModuleSwitch") are not the entry scene
  Log("DemoGarden.OnSceneLoaded")
  App.entered = true
  -- A touch receiver, then a picture of the screen once the labels have settled.
  App.kit = Public.EntryKit("DemoGarden", "GardenRoot", "Flower", "Garden")
  App.finished = Public.FrameCounter(30)
  App.shown = require("App.Show").Begin()
end

function App.Update()
  if App.kit then App.kit() end
  if App.entered and not App.switching and App.finished() and App.shown() then
    App.switching = true
    Log("DemoGarden.Done")
    CS.Lumeko.App.BundleSubAppData.RequestForLua(function(ok)
      Log("DemoGarden: sub-package list " .. (ok and "fetched" or "not fetched"))
      CS.Lumeko.Modules.SubAppSys.SubAppInfo.LoadModuleAsync("DemoRiver", "")
    end)
  end
end

return App
