// Fuzz target: any bytes read without a crash or a foreign failure, and a tree read back from its own
// text writes the same text again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<Lumeko::LKJsonObject> tree;
  try {
    tree = Lumeko::LKJson::Deserialize(text);
    (void)Lumeko::LKJson::DeserializeWithoutWrapper(text);
  } catch (const Lumeko::LKJsonDeserializeException&) {
    return 0;
  }
  if (!tree) return 0;
  std::string once = Lumeko::LKJson::Serialize(*tree);
  auto again = Lumeko::LKJson::Deserialize(once);
  if (!again || Lumeko::LKJson::Serialize(*again) != once) std::abort();
  (void)tree->AsString();
  (void)tree->Unwrap();
  return 0;
}
