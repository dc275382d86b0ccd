-- DemoRiver: the second demo sub-app, the target of the switch.
-- Its entry scene asks for a banner; once its picture is saved it changes to "Pond" through an
-- interstitial. There it installs the third sub-app, "DemoForest", from the package server through the
-- download manager and switches to it once it is complete (at once when it already is).

local Log = CS.Engine.Debug.Log
local SubAppInfo = CS.Lumeko.Modules.SubAppSys.SubAppInfo
local App = {}
local NEXT = "DemoForest"

function App.Start()
  Log("DemoRiver.Start")
end

local function SwitchToNext()
  Log("DemoRiver: switching to " .. NEXT)
  SubAppInfo.LoadModuleAsync(NEXT, "")
end

local function OnDownload(moduleId, state)
  Log(string.format("DemoRiver: notification %d %s success=%s errorCode=%d progress=%.2f", state.actionId, moduleId,
    tostring(state.success), state.errorCode, state.progress))
  if state.actionId == 3 then
    SwitchToNext()
  elseif state.actionId ~= 1 and state.actionId ~= 2 and state.actionId ~= 8 then
    Log("DemoRiver: " .. NEXT .. " was not installed")
    App.done = true
  end
end

local function Install()
  local manager = CS.Lumeko.Modules.SubAppSys.SubAppDownloadManager.Instance
  manager:RegisterCallback(OnDownload)
  manager:RequestAsyncForLua("", "X2", "", function(ok)
    Log("DemoRiver: sub-package list " .. (ok and "fetched" or "not fetched"))
    if manager:CheckMD5(NEXT) then
      Log("DemoRiver: " .. NEXT .. " is complete")
      SwitchToNext()
      return
    end
    manager:DownloadVertify(NEXT)
    manager:DownloadingTip()
    local voice = manager.SubAppDownloadTips:DownloadingSndPath()
    Log("DemoRiver: voice " .. voice .. " playing: " .. tostring(manager.SubAppDownloadTips:IsSoundPlaying(voice)))
  end)
end

function App.OnSceneLoaded(scene)
  if App.entered then return end
  Log("DemoRiver.OnSceneLoaded")
  App.entered = true
  -- A touch receiver, then a picture of the screen once the labels have settled.
  App.kit = Public.EntryKit("DemoRiver", "RiverRoot", "Boat", "River", function() App.GoToPond() end)
end

function App.GoToPond()
  CS.Lumeko.Modules.Interstitial.SceneInfo.LoadSceneAsync("Assets/DemoRiver/Pond.scene",
    CS.Engine.SceneManagement.LoadSceneMode.Single, true, function()
      Log("DemoRiver: Pond loaded")
      Install()
    end)
end

function App.Update()
  if App.kit then App.kit() end
end

return App
