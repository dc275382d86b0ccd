// Flags that hide an object from the editor's views or from saving; the run time only keeps them.
#pragma once

namespace Engine {

enum class HideFlags {
  None = 0,
  HideInHierarchy = 1,
  HideInInspector = 2,
  DontSaveInEditor = 4,
  NotEditable = 8,
  DontSaveInBuild = 16,
  DontUnloadUnusedAsset = 32,
  DontSave = 52,
  HideAndDontSave = 61,
};

}  // namespace Engine
