// The adapters whose controls need no UI widget: the flash graphic and the virtual list.
#include <cmath>
#include <exception>
#include <vector>

#include "GameEngine/Framework/Scripts/ExtensionMethods/AccessExtensions.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TEFlashGraphic.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TEVirtualVerticalLayoutGroup.h"
#include "Platform/Log/Debug.h"
#include "Platform/UI/EventData.h"
#include "Platform/UI/EventSystem.h"

namespace Lumeko::Modules::SRDebugger {

namespace R = Engine::Reflection;
using Framework::ExtensionMethods::AccessExtensions;

namespace {
// The event carries the current event system and nothing of the touch: no position and no finger
// id are set on it here.
Engine::EventSystems::PointerEventData NewPointerEvent() {
  return Engine::EventSystems::PointerEventData(Engine::EventSystems::EventSystem::current());
}
}  // namespace

// The return value is 0 with or without a target, so a lost control does not change what the
// receiver gets back.
int TEFlashGraphic::OnTouchBegin(float, float, int) {
  auto e = NewPointerEvent();
  if (target) target->OnPointerDown(e);
  return 0;
}

int TEFlashGraphic::OnTouchEnded(float, float, int) {
  auto e = NewPointerEvent();
  if (target) target->OnPointerUp(e);
  return 0;
}

// Turns the touch into an index and stores the item, or null, in SelectedItem. Every path returns
// 1, even when there is no list or selection is off.
int TEVirtualVerticalLayoutGroup::OnTouchEnded(float x, float y, int) {
  auto* list = target;
  if (!list || !list->EnableSelection) return 1;
  const Engine::Vector3 local = list->transform()->InverseTransformPoint({x, y, 0});
  const R::Value self = R::Value::Ref(*list);
  const float itemHeight = AccessExtensions::GetPropertyValue<float>(self, "ItemHeight");
  const std::vector<R::Value>* items = nullptr;
  // Declared outside the try block because items may point into the value held here, and it is
  // read after the block ends.
  R::Value field;
  try {
    // The console's Flags: instance members, public or not.
    const R::FieldInfo* info = self.GetType().GetField("_itemList", R::Binding::Instance | R::Binding::Public | R::Binding::NonPublic);
    // Thrown into the catch below, so a missing field and a failed read end alike: one warning,
    // null items and a cleared selection.
    if (!info) throw R::ReflectionError("no field _itemList");
    field = info->GetValue(self);
    items = field.TryGet<std::vector<R::Value>>();
  } catch (const std::exception& e) {
    Engine::Debug::LogWarning(std::string("Failed to get field from object: ") + e.what());
    items = nullptr;
  }
  // With an item height of 30 and a local y of -75, 75 / 30 = 2.5 floors to 2, the third item. A
  // height of zero or less gives -1, which also avoids the division.
  const int index = itemHeight > 0 ? static_cast<int>(std::floor(std::fabs(local.y) / itemHeight)) : -1;
  // A touch past the last item fails the size test and clears the selection instead of keeping the
  // old one.
  if (items && itemHeight > 0 && index >= 0 && static_cast<std::size_t>(index) < items->size())
    list->SelectedItem = (*items)[static_cast<std::size_t>(index)];
  else
    list->SelectedItem = nullptr;
  return 1;
}

}  // namespace Lumeko::Modules::SRDebugger
