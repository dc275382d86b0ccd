// The triggers whose control is a button: each hooks OnHandle onto the control's event when it starts.
#include "GameEngine/Modules/External/SRDebugger/Runtime/InputModule/IMButton.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/InputModule/IMLongPressButton.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/InputModule/IMMultiTapButton.h"
#include "Platform/Core/Handle.h"

namespace Lumeko::Modules::SRDebugger {

namespace {
// The event outlives a destroyed trigger (the control stays), so the listener holds a handle.
template <class Trigger, class Event>
void Hook(Trigger* trigger, Event& event) {
  Engine::Handle<Trigger> self(trigger);
  event.AddListener([self] {
    if (Trigger* me = self.Get()) me->OnHandle();
  });
}
}  // namespace

void IMButton::Start() {
  TInputModuleTrigger::Start();
  if (target) Hook(this, target->onClick);
}

void IMLongPressButton::Start() {
  TInputModuleTrigger::Start();
  if (target) Hook(this, target->onLongPress);
}

void IMMultiTapButton::Start() {
  TInputModuleTrigger::Start();
  if (target) Hook(this, target->onClick);
}

}  // namespace Lumeko::Modules::SRDebugger
