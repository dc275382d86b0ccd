// The atlas manager's base: one instance, made on first use. Main thread only, so unguarded.
#pragma once

namespace lk::Moudule::DynamicAtlas {

template <class T>
class Singleton {
 public:
  static T& S() {
    static T instance;
    return instance;
  }

 protected:
  Singleton() = default;
};

}  // namespace lk::Moudule::DynamicAtlas
