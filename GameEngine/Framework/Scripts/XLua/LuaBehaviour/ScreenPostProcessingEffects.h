// Lets a script table post-process what the camera on the same object drew: after the camera renders,
// the table's "onRenderImage" is called with (the table, source image, destination image); what it
// leaves in the destination is what shows. Destroying the component drops the function.
#pragma once

#include <memory>
#include <optional>

#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Lua/LuaFunction.h"
#include "Platform/Lua/LuaTable.h"

namespace Lumeko::Framework::XLuas {

class ScreenPostProcessingEffects : public Engine::ScriptBehaviour, public Engine::IImageEffect {
 public:
  std::optional<Engine::Lua::LuaFunction> onRenderImage;
  std::optional<Engine::Lua::LuaTable> scriptEnv;

  // Keeps the table and reads its function "onRenderImage" (none when it has none).
  void Init(const Engine::Lua::LuaTable& table);
  void OnRenderImage(const std::shared_ptr<Engine::RenderTexture>& source,
                     const std::shared_ptr<Engine::RenderTexture>& destination) override;

 protected:
  void OnDestroy() override;
};

}  // namespace Lumeko::Framework::XLuas
