// The factories of the two store kinds: each hands its serializer and encryptor to the stores it makes.
#pragma once

#include <memory>

#include "GameEngine/Framework/Packages/Prefs/Runtime/IEncryptor.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/IFactory.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/ISerializer.h"

namespace Lumeko::Prefs {

class AbstractFactory : public IFactory {
 public:
  // A missing serializer becomes a new DefaultSerializer; a missing encryptor a DefaultEncryptor with
  // the default key and IV. Pass `plain` to make stores without an encryptor.
  explicit AbstractFactory(std::shared_ptr<ISerializer> serializer = nullptr, std::shared_ptr<IEncryptor> encryptor = nullptr,
                           bool plain = false);
  const std::shared_ptr<ISerializer>& Serializer() const { return serializer; }
  const std::shared_ptr<IEncryptor>& Encryptor() const { return encryptor; }

 protected:
  std::shared_ptr<IEncryptor> encryptor;
  std::shared_ptr<ISerializer> serializer;
};

class BinaryFilePreferencesFactory : public AbstractFactory {
 public:
  using AbstractFactory::AbstractFactory;
  std::shared_ptr<Preferences> Create(const std::string& name) override;
};

class PlayerPrefsPreferencesFactory : public AbstractFactory {
 public:
  using AbstractFactory::AbstractFactory;
  std::shared_ptr<Preferences> Create(const std::string& name) override;
};

}  // namespace Lumeko::Prefs
