// The console's virtual vertical list: items of equal height from the top of its rectangle down, one of
// them selectable. Its item list is non-public: touch adapters reach it by name through the type
// registry, as they reach ItemHeight.
#pragma once

#include <vector>

#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Reflection/Reflect.h"

namespace Engine::DebugConsole {

class VirtualVerticalLayoutGroup : public ScriptBehaviour {
 public:
  float ItemHeight() const { return itemHeight_; }
  void SetItemHeight(float height) { itemHeight_ = height; }
  bool EnableSelection = true;

  void AddItem(Reflection::Value item) { _itemList.push_back(std::move(item)); }
  void ClearItems() { _itemList.clear(); SelectedItem = nullptr; }
  // Null for no selection.
  Reflection::Value SelectedItem;

 private:
  LUMEKO_REFLECT_FRIEND(VirtualVerticalLayoutGroup);
  float itemHeight_ = 0;
  std::vector<Reflection::Value> _itemList;
};

LUMEKO_REFLECTABLE(VirtualVerticalLayoutGroup);

}  // namespace Engine::DebugConsole
