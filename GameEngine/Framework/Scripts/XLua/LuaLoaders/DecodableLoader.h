// Script loader that deciphers what an inner loader finds.
#pragma once

#include <memory>

#include "GameEngine/Framework/Scripts/Base/Security/IDecryptor.h"
#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/LoaderBase.h"

namespace Lumeko::Framework::XLuas {

class DecodableLoader : public LoaderBase {
 public:
  DecodableLoader(std::shared_ptr<const Base::Security::Cryptography::IDecryptor> decryptor, Engine::Lua::Loader loader)
      : decryptor_(std::move(decryptor)), loader_(std::move(loader)) {}

 protected:
  // Cipher text that does not frame gives nothing, so the next loader is asked.
  std::optional<Bytes> OnLoad(std::string& name) override;

 private:
  std::shared_ptr<const Base::Security::Cryptography::IDecryptor> decryptor_;
  Engine::Lua::Loader loader_;
};

}  // namespace Lumeko::Framework::XLuas
