-- DemoForest: the sub-app the package server offers; DemoRiver installs it through the download
-- manager. Its entry scene ends the demo.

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
