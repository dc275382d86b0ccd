-- DemoForest: the sub-app the package server offers; the package-download issue installs it.

local Log = CS.Engine.Debug.Log
local App = {}

function App.Start()
  Log("DemoForest.Start")
end

function App.OnSceneLoaded(scene)
  Log("DemoForest.OnSceneLoaded")
  App.done = true
end

return App
