// Base of plain managers created on first access.
//
// Release drops the registry's reference only: instances already handed out stay valid (shared
// ownership), and the next Instance makes a fresh object whose Init runs again. Main thread only.
#pragma once

#include <memory>

namespace Lumeko::Framework::Base::Singleton {

template <typename T>
class Singleton {
 public:
  virtual ~Singleton() = default;

  static std::shared_ptr<T> InstancePtr() {
    if (!Slot()) {
      Slot() = std::make_shared<T>();
      Slot()->Init();
    }
    return Slot();
  }
  static T& Instance() { return *InstancePtr(); }
  static bool HasInstance() { return static_cast<bool>(Slot()); }
  static void Release() { Slot().reset(); }

  virtual bool Init() { return true; }
  virtual void Dispose() = 0;

 private:
  static std::shared_ptr<T>& Slot() {
    static std::shared_ptr<T> instance;
    return instance;
  }
};

}  // namespace Lumeko::Framework::Base::Singleton
