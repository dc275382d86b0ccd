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
