-- The entry scene's sound and animation: music and a chain of sounds (OGG, WAV, MP3) through the
-- mixer's groups, each sound started by the finish callback of the one before; and the bee, whose
-- "Variant" wings follow every layer switch of its sync asset, switched by a clip event.

local Log = CS.Engine.Debug.Log
local AudioManager = CS.Lumeko.Modules.Audio.AudioManager
local AnimatorExtension = CS.Lumeko.Modules.Animators.AnimatorExtension
local Show = {}

local function Sounds(state)
  local audio = AudioManager.Instance
  local music = audio:PlayMusic("Assets/DemoGarden/audio/theme.ogg")
  Log("DemoGarden: music " .. music.audioClip.name .. " on group " .. music.audioSource.outputAudioMixerGroup.name)
  audio:SetAudioMixerValue("MusicVolume", -6)
  local chime = audio:PlaySound("Assets/DemoGarden/audio/chime.wav")
  chime:SetFinishCallback(function()
    Log("DemoGarden: chime.wav finished")
    local buzz = audio:PlaySound("Assets/DemoGarden/audio/buzz.mp3", 2)
    buzz:SetFinishCallback(function()
      Log("DemoGarden: buzz.mp3 finished after 2 plays")
      audio:StopMusic()
      Log("DemoGarden: music stopped")
      state.soundsDone = true
    end)
  end)
end

local function Bee(state)
  local bee = CS.Engine.GameObject.Find("GardenRoot/Bee")
  local animator = bee:GetComponent(typeof(CS.Engine.Animator))
  local player = bee:GetComponent(typeof(CS.Lumeko.Modules.AnimationPlayable.MainAnimationPlayableController))
  player:Init()
  player:CreatePlayableGraph()
  player:Play("fly")
  Log("DemoGarden: bee switches to fly")
  -- Halfway through its flight clip the bee lands: a clip event fired by the graph's clip playable.
  AnimatorExtension.AddAnimationEvent(animator, "bee_fly", 0.5, function()
    Log("DemoGarden: bee_fly reached 0.5")
    player:Play("rest")
    Log("DemoGarden: bee switches to rest (" .. player:GetClipNameByLayerName("rest") .. "), its wings with it")
    state.beeDone = true
  end, 1)
end

function Show.Begin()
  local state = {}
  Sounds(state)
  Bee(state)
  return function() return state.soundsDone == true and state.beeDone == true end
end

return Show
