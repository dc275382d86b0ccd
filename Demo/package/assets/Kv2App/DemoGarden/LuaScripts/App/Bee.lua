-- A scripted component of the Garden scene: the host makes it from the scene document, then calls
-- newWith once, and awake, onEnable and start on the component's own table `env`.

local Log = CS.Engine.Debug.Log
local Bee = {}

function Bee.newWith(cls, env)
  env.wings = 2
end

function Bee.awake(env) Log("Bee.awake") end

function Bee.start(env)
  Log("Bee.start with " .. env.wings .. " wings")
end

return Bee
