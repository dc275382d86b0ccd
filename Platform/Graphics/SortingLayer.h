// The sorting layers renderers are ordered by before their order in layer: names with ids, ranked in
// the order they are listed ("Default", id 0, until a project lists its own).
#pragma once

#include <string>
#include <vector>

namespace Engine {

class SortingLayer {
 public:
  // Replaces the list; "Default" is kept (appended when missing). Ids are given in list order from 1,
  // "Default" keeping 0.
  static void SetLayers(const std::vector<std::string>& names);
  static int NameToID(const std::string& name);  // 0 for an unknown name
  static std::string IDToName(int id);           // "" for an unknown id
  // The rank of the layer: later layers draw over earlier ones.
  static int GetLayerValueFromID(int id);
  static void Reset();
};

}  // namespace Engine
