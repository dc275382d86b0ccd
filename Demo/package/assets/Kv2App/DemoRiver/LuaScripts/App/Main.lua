-- DemoRiver: the second demo sub-app, the target of a switch; it also loads "DemoGarden"'s catalog.

local Log = CS.Engine.Debug.Log
local App = {}

function App.Start()
  Log("DemoRiver.Start")
end

function App.OnSceneLoaded(scene)
  Log("DemoRiver.OnSceneLoaded")
  App.done = true
end

return App
