-- DemoGarden: the sub-app launched at start-up. Once its entry scene is in, it starts its sound and
-- animation show; when the show has ended it fetches the sub-package list from the server and switches to
-- "DemoRiver" (whether the list came or not).

local Log = CS.Engine.Debug.Log
local App = {}

-- The entry scene's touch receiver logs where it was touched; once the labels have settled, a picture
-- of the screen goes into the data folder's "screenshots/".
local function EnterKit()
  local touch = CS.Lumeko.Modules.Touch.TouchManager.BindTouch(CS.Engine.GameObject.Find("GardenRoot").transform:Find("Flower").gameObject)
  touch:SetBeganCallback(function(position, id)
    Log("DemoGarden: touched at " .. position.x .. "," .. position.y .. " by finger " .. id)
    return 1
  end)
  App.shotAfter = Public.FrameCounter(10)
end

local function UpdateKit()
  if not (App.shotAfter and App.shotAfter()) then return end
  App.shotAfter = nil
  local path = CS.Engine.Application.persistentDataPath .. "/screenshots/Garden.png"
  CS.Lumeko.Framework.Tools.Screenshot.ShotFullScene(path, function(saved)
    Log("DemoGarden: screenshot " .. saved)
  end)
end

function App.Start()
  Log("DemoGarden.Start")
end

function App.OnSceneLoaded(scene)
  if App.entered then return end  -- later loads ("_ModuleSwitch") are not the entry scene
  Log("DemoGarden.OnSceneLoaded")
  App.entered = true
  EnterKit()
  App.finished = Public.FrameCounter(30)
  App.shown = require("App.Show").Begin()
end

function App.Update()
  UpdateKit()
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
