-- Second boot module: shared helpers every sub-app may use, kept in "Common".

CS.Engine.Debug.Log("boot: GameEngine.Modules.Public.Init")

Public = {}

-- Counts frames and answers true once `n` frames have passed.
function Public.FrameCounter(n)
  local count = 0
  return function()
    count = count + 1
    return count >= n
  end
end

-- An entry scene's kit: the touch receiver `root`/`child` logs where it was touched (as `app`); ten
-- frames in, a picture of the screen goes into the data folder's "screenshots/<name>.png", then
-- `onSaved(path)` runs when given. Returns the function to call once a frame.
function Public.EntryKit(app, root, child, name, onSaved)
  local Log = CS.Engine.Debug.Log
  local receiver = CS.Engine.GameObject.Find(root).transform:Find(child).gameObject
  local touch = CS.Lumeko.Modules.Touch.TouchManager.BindTouch(receiver)
  touch:SetBeganCallback(function(position, id)
    Log(app .. ": touched at " .. position.x .. "," .. position.y .. " by finger " .. id)
    return 1
  end)
  local settled = Public.FrameCounter(10)
  local shot = false
  return function()
    if shot or not settled() then return end
    shot = true
    local path = CS.Engine.Application.persistentDataPath .. "/screenshots/" .. name .. ".png"
    CS.Lumeko.Framework.Tools.Screenshot.ShotFullScene(path, function(saved)
      Log(app .. ": screenshot " .. saved)
      if onSaved then onSaved(saved) end
    end)
  end
end

-- The automation bridge's hook (development packages with the marker "airtest.json"): "echo" logs what
-- it got; any other button is no cheat of ours and fails, so the bridge logs the script error.
lk = lk or {}
lk.Cheat = lk.Cheat or {}
function lk.Cheat.onCommandReceived(groupName, buttonName, arg)
  CS.Engine.Debug.Log("Cheat: " .. groupName .. " " .. buttonName .. " " .. tostring(arg))
  if buttonName ~= "echo" then error("no cheat named " .. buttonName) end
end
