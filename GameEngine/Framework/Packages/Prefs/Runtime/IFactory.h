// Makes a preference store of a name (not yet loaded).
#pragma once

#include <memory>
#include <string>

namespace Lumeko::Prefs {

class Preferences;

class IFactory {
 public:
  virtual ~IFactory() = default;
  virtual std::shared_ptr<Preferences> Create(const std::string& name) = 0;
};

}  // namespace Lumeko::Prefs
