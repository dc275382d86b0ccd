/*
 * Settles the serializer and encryptor once per factory and passes those same shared instances to
 * each store it creates, so stores from one factory have them in common.
 */
#include "GameEngine/Framework/Packages/Prefs/Runtime/AbstractFactory.h"

#include "GameEngine/Framework/Packages/Prefs/Runtime/BinaryFilePreferences.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/DefaultEncryptor.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/DefaultSerializer.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/PlayerPrefsPreferences.h"

namespace Lumeko::Prefs {

AbstractFactory::AbstractFactory(std::shared_ptr<ISerializer> s, std::shared_ptr<IEncryptor> e, bool plain)
    : encryptor(std::move(e)), serializer(std::move(s)) {
  if (!serializer) serializer = std::make_shared<DefaultSerializer>();
  // With `plain` set and no encryptor given, the pointer stays null, and the stores test for that
  // before they encode or decode. An encryptor that is given is used even when `plain` is true.
  if (!encryptor && !plain) encryptor = std::make_shared<DefaultEncryptor>();
}

std::shared_ptr<Preferences> BinaryFilePreferencesFactory::Create(const std::string& name) {
  return std::make_shared<BinaryFilePreferences>(name, Preferences::RootPath(), serializer, encryptor);
}

std::shared_ptr<Preferences> PlayerPrefsPreferencesFactory::Create(const std::string& name) {
  return std::make_shared<PlayerPrefsPreferences>(name, serializer, encryptor);
}

}  // namespace Lumeko::Prefs
