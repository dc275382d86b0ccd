#include "GameEngine/Modules/External/SRDebugger/Runtime/InputModule/IMCanvas.h"

#include "Platform/Core/Handle.h"
#include "Platform/Core/SceneManager.h"

namespace Lumeko::Modules::SRDebugger {

using Engine::SceneManagement::SceneManager;

void IMCanvas::OnEnable() {
  if (subscription_) return;
  Engine::Handle<IMCanvas> self(this);
  subscription_ = SceneManager::AddActiveSceneChanged([self](auto, auto) {
    IMCanvas* me = self.Get();
    if (!me) return;
    // The canvas is taken at start; before that the object's own one stands in.
    Engine::Canvas* canvas = me->target ? me->target : me->GetComponent<Engine::Canvas>();
    if (canvas && canvas->enabled()) me->OnHandle();
  });
}

void IMCanvas::OnDisable() {
  if (!subscription_) return;
  SceneManager::RemoveActiveSceneChanged(subscription_);
  subscription_ = 0;
}

}  // namespace Lumeko::Modules::SRDebugger
