-- First boot module: the per-frame globals the host calls every frame, late frame and fixed step, and the
-- app language. The globals forward to the running sub-app's script ("App.Main"), once GameBase.Start has loaded it.

local Log = CS.Engine.Debug.Log

Log("boot: GameEngine.Framework.LuaScripts.Init")

function Update()
  if GameBase and GameBase.app and GameBase.app.Update then GameBase.app.Update() end
end

function LateUpdate() end

function FixedUpdate() end

-- The app language: the host's when LANG_ALLOWS lists it, else the list's last.
CS.Lumeko.Modules.Localization.LocalizationHelper.InitGameLanguage("en")
