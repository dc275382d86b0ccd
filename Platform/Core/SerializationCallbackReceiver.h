// A component told when its stored values have been loaded (scene documents call it once their factory
// has set them), so it can move an older stored form into the current one.
#pragma once

namespace Engine {

class ISerializationCallbackReceiver {
 public:
  virtual ~ISerializationCallbackReceiver() = default;
  virtual void OnBeforeSerialize() {}
  virtual void OnAfterDeserialize() = 0;
};

}  // namespace Engine
