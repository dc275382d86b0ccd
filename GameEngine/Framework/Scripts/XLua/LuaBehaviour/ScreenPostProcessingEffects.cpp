// The script post-processing hook of a camera.
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/ScreenPostProcessingEffects.h"

#include "Platform/Graphics/RenderTexture.h"
#include "Platform/Lua/LuaFunction.h"
#include "Platform/Lua/LuaTable.h"

namespace Lumeko::Framework::XLuas {

// Init keeps a table and its handler, OnRenderImage passes each frame to that handler, and
// OnDestroy empties both, so frames before Init or after destruction return without calling a
// script.
void ScreenPostProcessingEffects::Init(const Engine::Lua::LuaTable& table) {
  scriptEnv = table;
  onRenderImage.reset();
  // Reading the field as a plain value first lets a missing or non-function entry simply leave the
  // handler empty.
  auto fn = table.Get<Engine::Lua::LuaValue>("onRenderImage");
  if (fn.Type() == LUA_TFUNCTION) onRenderImage = table.Get<Engine::Lua::LuaFunction>("onRenderImage");
}

void ScreenPostProcessingEffects::OnRenderImage(const std::shared_ptr<Engine::RenderTexture>& source,
                                                const std::shared_ptr<Engine::RenderTexture>& destination) {
  if (!onRenderImage || !scriptEnv) return;
  onRenderImage->Call<void>(*scriptEnv, source, destination);
}

void ScreenPostProcessingEffects::OnDestroy() {
  onRenderImage.reset();
  scriptEnv.reset();
}

}  // namespace Lumeko::Framework::XLuas
