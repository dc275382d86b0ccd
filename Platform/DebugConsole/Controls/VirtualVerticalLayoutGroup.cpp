/*
 * Registers the list's members under the string names that lookups use; ItemHeight goes through
 * its getter and setter, while the other two are bound as plain fields.
 */
#include "Platform/DebugConsole/Controls/VirtualVerticalLayoutGroup.h"

namespace Engine::DebugConsole {

LUMEKO_REFLECT(VirtualVerticalLayoutGroup) {
  using C = VirtualVerticalLayoutGroup;
  r.Name("Engine.DebugConsole.VirtualVerticalLayoutGroup").Base<ScriptBehaviour>();
  r.Property("ItemHeight", &C::ItemHeight, &C::SetItemHeight);
  r.Field("EnableSelection", &C::EnableSelection);
  r.Field("_itemList", &C::_itemList).NonPublic();
}

}  // namespace Engine::DebugConsole
