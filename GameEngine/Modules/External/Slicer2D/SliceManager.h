// The scene's slice manager: groups the sliceable bodies by layer name and cuts every body of the
// layers a clip names.
//
// Invariants:
//  - A group lists each slicer once, in registration order; entries are handles, so a slicer whose
//    object went since (queued, not yet drained) reads null and is passed over.
//  - Removals queued during a pass are drained after that group's pass: a cut that destroys its own
//    body never changes the group being walked.
//  - Main thread only; a pass holds destroyed objects' memory (FreeHold) until it ends.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::Modules::External::Slice2D {

class Slicer2D;

class SliceManager final : public Engine::ScriptBehaviour {
 public:
  using Group = std::vector<Engine::Handle<Slicer2D>>;

  bool isDebug = false;  // changes no result
  std::map<std::string, Group> slicerDic;
  std::map<std::string, Group> removeDic;

  // `clip` in world space; `masks` a set of layer numbers (bit n: layer n). True when any slicer cut.
  bool Slice(const std::vector<Engine::Vector3>& clip, std::int32_t masks);
  // The one group named `mask`; false for a name without a group.
  bool Slice(const std::vector<Engine::Vector3>& clip, const std::string& mask);
  void AddSlicer(const std::string& mask, Slicer2D* slicer);
  void AddRemoveSlicer(const std::string& mask, Slicer2D* slicer);
  void ClearSlicer();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool SliceGroup(const std::vector<Engine::Vector3>& clip, const std::string& name);
};
LUMEKO_REFLECTABLE(SliceManager);

}  // namespace Lumeko::Modules::External::Slice2D
