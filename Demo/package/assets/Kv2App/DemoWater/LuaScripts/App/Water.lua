-- The Water scene's script: counts the crate's contacts through a contact handler and what the drain
-- destroys through its listener, and reports them with the water's state.

local Log = CS.Engine.Debug.Log
local GameObject = CS.Engine.GameObject
Water = { hits = 0, drained = 0 }

local function component(name, type)
  return GameObject.Find(name):GetComponent(typeof(type))
end

function Water.Report()
  local system = component("Water", CS.AQParticleSystem)
  local drops = component("Drops", CS.AQDrawParticleSystem)
  local crate = component("Crate", CS.AQBody)
  return string.format("particles=%d drained=%d hits=%d sprite=%s crateY=%.2f", #system.Particles, Water.drained,
    Water.hits, tostring(drops.DropTexture ~= nil), crate.transform.position.y)
end

local Script = {}

function Script.newWith(cls, env) end

function Script.start(env)
  component("Crate", CS.AQBody):RegisterHandler(function(contact)
    Water.hits = Water.hits + 1
  end)
  component("Drain", CS.AQParticleDestroyer):SetDestroyListener(function(counts)
    Water.drained = Water.drained + counts[1]
  end)
  Log("Water.start")
end

return Script
