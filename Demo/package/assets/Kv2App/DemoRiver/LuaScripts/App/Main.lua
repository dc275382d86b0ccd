-- DemoRiver: the second demo sub-app, the target of the switch.
-- Its entry scene asks for a banner; once its picture is saved it changes to "Pond" through an
-- interstitial, then the demo is done.

local Log = CS.Engine.Debug.Log
local App = {}

-- The entry scene's touch receiver logs where it was touched; once the labels have settled, a picture
-- of the screen goes into the data folder's "screenshots/".
local function EnterKit()
  local touch = CS.Lumeko.Modules.Touch.TouchManager.BindTouch(CS.Engine.GameObject.Find("RiverRoot").transform:Find("Boat").gameObject)
  touch:SetBeganCallback(function(position, id)
    Log("DemoRiver: touched at " .. position.x .. "," .. position.y .. " by finger " .. id)
    return 1
  end)
  App.shotAfter = Public.FrameCounter(10)
end

local function UpdateKit()
  if not (App.shotAfter and App.shotAfter()) then return end
  App.shotAfter = nil
  local path = CS.Engine.Application.persistentDataPath .. "/screenshots/River.png"
  CS.Lumeko.Framework.Tools.Screenshot.ShotFullScene(path, function(saved)
    Log("DemoRiver: screenshot " .. saved)
    App.GoToPond()
  end)
end

function App.Start()
  Log("DemoRiver.Start")
end

function App.OnSceneLoaded(scene)
  if App.entered then return end
  Log("DemoRiver.OnSceneLoaded")
  App.entered = true
  EnterKit()
end

function App.GoToPond()
  CS.Lumeko.Modules.Interstitial.SceneInfo.LoadSceneAsync("Assets/DemoRiver/Pond.scene",
    CS.Engine.SceneManagement.LoadSceneMode.Single, true, function()
      Log("DemoRiver: Pond loaded")
      App.done = true
    end)
end

function App.Update()
  UpdateKit()
end

return App
