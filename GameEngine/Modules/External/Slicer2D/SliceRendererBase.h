// Base of the components a slicer renders through: its Render and its start step do nothing here.
#pragma once

#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::Modules::External::Slice2D {

class SliceRendererBase : public Engine::ScriptBehaviour {
 public:
  virtual void Render() {}

 protected:
  void Start() override {}
};
LUMEKO_REFLECTABLE(SliceRendererBase);

}  // namespace Lumeko::Modules::External::Slice2D
