-- The Play scene's script: a list of buttons made from one template, a volume slider, a colour toggle
-- group, a name field, a looping video and sparks wherever the screen is touched. After loading, the
-- demo shows itself off once (a click, the slider, a colour, a name, a scroll, a burst), takes a picture
-- and says it is finished; touches and clicks work throughout.

local Log = CS.Engine.Debug.Log
local GameObject = CS.Engine.GameObject
local UI = CS.Engine.UI
local BUTTONS = 24
Play = { clicked = 0, frames = 0 }

local function component(name, type)
  return GameObject.Find(name):GetComponent(typeof(type))
end

-- Sparks at a screen point (pixels from the lower-left).
function Play.Burst(x, y)
  local camera = CS.Engine.Camera.main
  local at = camera:ScreenToWorldPoint(CS.Engine.Vector3(x, y, 10))
  Play.sparks.transform.position = CS.Engine.Vector3(at.x, at.y, 0)
  Play.sparks:Emit(40)
  Log(string.format("Play: sparks at %d,%d", x, y))
end

local function MakeButtons()
  local template = GameObject.Find("Template")
  local content = GameObject.Find("Content").transform
  Play.buttons = {}
  for i = 1, BUTTONS do
    local copy = GameObject.Instantiate(template, content)
    copy.name = "Item" .. i
    copy.transform:Find("Label").gameObject:GetComponent(typeof(UI.Text)).text = tostring(i)
    local button = copy:GetComponent(typeof(UI.Button))
    button.onClick:AddListener(function()
      Play.clicked = i
      Log("Play: button " .. i)
    end)
    Play.buttons[i] = button
  end
  template:SetActive(false)
end

local function Watch()
  Play.volume = component("Volume", UI.Slider)
  Play.volume.onValueChanged:AddListener(function(v) Log(string.format("Play: volume %g", v)) end)
  for _, name in ipairs({ "Red", "Green", "Blue" }) do
    component(name, UI.Toggle).onValueChanged:AddListener(function(on)
      if on then
        Play.colour = name
        Log("Play: colour " .. name)
      end
    end)
  end
  Play.name = component("Name", UI.InputField)
  Play.name.onEndEdit:AddListener(function(text) Log("Play: name " .. text) end)
  Play.list = component("List", UI.ScrollRect)
  Play.sparks = component("Sparks", CS.Engine.ParticleSystem)
  Play.video = component("Screen", CS.Engine.Video.VideoPlayer)
  Play.screen = component("Screen", UI.RawImage)
  Play.video:errorReceived("+", function(_, reason) Log("Play: video error " .. reason) end)
  Play.video:loopPointReached("+", function() Play.loops = (Play.loops or 0) + 1 end)
end

-- The walk-through, by frame.
local steps = {
  [5] = function()
    Play.buttons[3].onClick:Invoke()
    Play.volume.value = 7
    Play.volume.value = 42 -- beyond the end: the slider keeps it at its maximum
    component("Green", UI.Toggle).isOn = true
  end,
  [6] = function()
    Play.name.text = "mia rose"
    Play.name.onEndEdit:Invoke(Play.name.text)
    Play.list.verticalNormalizedPosition = 0
  end,
}

-- Then, once the clip has played half a second (or 600 frames on without it), a burst of sparks, and
-- a picture of the screen twelve frames later.
local function ShowOff()
  if not Play.burstAt and Play.frames >= 8 and (Play.video.frame >= 5 or Play.frames >= 600) then
    Play.burstAt = Play.frames
    Play.Burst(640, 120)
  elseif Play.burstAt and Play.frames == Play.burstAt + 12 then
    local path = CS.Engine.Application.persistentDataPath .. "/screenshots/Play.png"
    CS.Lumeko.Framework.Tools.Screenshot.ShotFullScene(path, function(saved)
      Log("DemoWater: screenshot " .. saved)
      Play.finished = true
    end)
  end
end

function Play.Update()
  if not Play.buttons then return end
  Play.frames = Play.frames + 1
  local step = steps[Play.frames]
  if step then step() end
  ShowOff()
  local Input = CS.Engine.Input
  if Input.GetMouseButtonDown(0) then
    local p = Input.mousePosition
    Play.Burst(math.floor(p.x), math.floor(p.y))
  end
  for i = 0, Input.touchCount - 1 do
    local t = Input.GetTouch(i)
    if t.phase == CS.Engine.TouchPhase.Began then Play.Burst(math.floor(t.position.x), math.floor(t.position.y)) end
  end
  -- The video's frames are shown by the raw image.
  if Play.video.texture then Play.screen.texture = Play.video.texture end
end

function Play.Report()
  return string.format("buttons=%d clicked=%d volume=%g colour=%s name=%s sparks=%d video=%s frame=%d", #Play.buttons,
    Play.clicked, Play.volume.value, tostring(Play.colour), Play.name.text, Play.sparks.particleCount,
    tostring(Play.video.isPlaying), Play.video.frame)
end

local Script = {}

function Script.newWith(cls, env) end

function Script.start(env)
  Watch()
  MakeButtons()
  Log("Play.start")
end

return Script
